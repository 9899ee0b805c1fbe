#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of level 6: an opening talk, five borders opened as the kills
// mount, then a talk zone, and the win once the player talks there.
class Level6Script : public platform::Behaviour {
  public:
    // The kill count that ends the level.
    static constexpr int kLastValue = 53;

    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef border1;
    platform::ObjectRef border2;
    platform::ObjectRef border3;
    platform::ObjectRef border4;
    platform::ObjectRef border5;
    platform::ObjectRef winMenu;
    platform::ObjectRef interact;
    int phase = 0;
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
