#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of level 3: a freeze for the opening talk, six borders opened
// as the kills mount, and the win once the player talks after the 36th kill.
class Level3Script : public platform::Behaviour {
  public:
    static int level3KillCount;
    // The kill count that ends the level.
    static constexpr int kLastValue = 36;

    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue3;
    platform::ObjectRef border1;
    platform::ObjectRef border2;
    platform::ObjectRef border3;
    platform::ObjectRef border4;
    platform::ObjectRef border5;
    platform::ObjectRef border6;
    platform::ObjectRef winMenu;
    platform::ObjectRef exclamation;
    bool isCoro = false;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence Intro();
    platform::Sequence End();

  private:
    // The count whose steps have had their tick (see KillSteps).
    int countHandled = 0;
};

} // namespace fistfall
