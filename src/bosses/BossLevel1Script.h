#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of level 4, the first boss's level: the opening conversation with
// the player held still, the boss woken, and after its death the closing
// conversation, the level recorded as cleared and the win menu.
class BossLevel1Script : public platform::Behaviour {
  public:
    static int boss1KillCount;
    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef boss;
    platform::ObjectRef winMenu;
    bool isCoroEnd = false;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence Intro();
    platform::Sequence End();
};

} // namespace fistfall
