#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of level 10, the escort: a character follows the player until
// the player's first talk sends it off to safety; borders open and waves come
// as the kills mount, and the closing talk after the last kill wins the level.
// The win is recorded as level 7's, the last level the save file knows.
class Level10Script : public platform::Behaviour {
  public:
    // The kill count that ends the level.
    static constexpr int kLastValue = 23;

    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef border2;
    platform::ObjectRef border3;
    platform::ObjectRef border4;
    platform::ObjectRef border5;
    platform::ObjectRef border6;
    platform::ObjectRef enemyWave2;
    platform::ObjectRef enemyWave3;
    platform::ObjectRef enemyWave4;
    platform::ObjectRef enemyWave5;
    platform::ObjectRef winMenu;
    platform::ObjectRef interact;
    platform::ObjectRef exclamation;
    platform::ObjectRef NPC;
    int phase = 0;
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
