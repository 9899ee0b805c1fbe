#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of level 7: an opening talk; each of five kill values opens a
// border and sends in the wave behind it, the sixth opens the last border and
// shows the talk zone, and the win follows once the player talks there.
class Level7Script : public platform::Behaviour {
  public:
    // The kill count that ends the level.
    static constexpr int kLastValue = 23;

    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef border;
    platform::ObjectRef border2;
    platform::ObjectRef border3;
    platform::ObjectRef border4;
    int phase = 0;
    platform::ObjectRef border5;
    platform::ObjectRef border6;
    platform::ObjectRef enemyWave1;
    platform::ObjectRef enemyWave2;
    platform::ObjectRef enemyWave3;
    platform::ObjectRef enemyWave4;
    platform::ObjectRef enemyWave5;
    platform::ObjectRef winMenu;
    platform::ObjectRef interact;
    platform::ObjectRef exclamation;
    bool isCoro = false;
    bool isTriggering = false;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence Intro();
    platform::Sequence End();

  private:
    // The count whose steps have had their tick (see KillSteps).
    int countHandled = 0;
};

} // namespace fistfall
