#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "story/DirectorSteps.h"

namespace fistfall {

// The director of level 2, where the pistol is handed out: a short freeze with the
// opening conversation, the fists button from the second kill, borders at 8, 13,
// 19 and 27 kills, and at 27 the closing talk wins the level.
class Level2Script : public platform::Behaviour {
  public:
    static int level2KillCount;

    platform::ObjectRef unarmedButton;
    bool dialogueTrigger1 = false;
    bool isTriggering1 = false;
    bool isTriggering2 = false;
    bool isTriggering3 = false;
    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef dialogueFinal;
    platform::ObjectRef border1Closed;
    platform::ObjectRef border2Closed;
    platform::ObjectRef border3Closed;
    platform::ObjectRef border4Closed;
    platform::ObjectRef exclamation;
    platform::ObjectRef winmenu;
    platform::ObjectRef switchWeapon;
    // The count whose steps have had their tick (see KillSteps).
    int countHandled = 0;

    static constexpr int kLastValue = 27;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence Intro();

  private:
    WinRecord win_;
};

} // namespace fistfall
