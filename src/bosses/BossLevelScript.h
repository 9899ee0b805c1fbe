#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The director of a boss level, one type under two names: "BossLevel1Script"
// directs level 4, the first boss's, and "BossLevel2Script" level 8, the
// second's. The opening conversation with the player held still, the boss
// woken, and after its death the closing conversation, the level recorded as
// cleared and the win menu. The name it was made under picks its counter, its
// boss, its clear flag and its key.
class BossLevelScript : public platform::Behaviour {
  public:
    static int boss1KillCount;
    static int boss2KillCount;
    platform::ObjectRef dialogue1;
    platform::ObjectRef dialogue2;
    platform::ObjectRef boss;
    platform::ObjectRef winMenu;
    bool isCoroEnd = false;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence Intro();
    platform::Sequence End();

    // What sets one boss level apart from the other.
    struct Level {
        const char* director;
        int& killCount;
        const char* bossBehaviour;
        bool& levelClear;
        const char* clearKey;
    };

  private:
    const Level& level() const;
};

using BossLevel1Script = BossLevelScript;
using BossLevel2Script = BossLevelScript;

} // namespace fistfall
