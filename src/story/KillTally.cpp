#include "story/KillTally.h"

#include <limits>

#include "core/GameControl.h"
#include "story/Level1Script.h"
#include "story/Level2Script.h"
#include "story/Level3Script.h"
#include "story/Level5Script.h"

namespace fistfall {

namespace {
void raise(int& counter) {
    if (counter < std::numeric_limits<int>::max()) {
        ++counter;
    }
}
} // namespace

void countKill(KillKind kind) {
    // Every counter rises in every scene; only the current level's director reads its own.
    raise(GameControl::killCount);
    raise(GameControl::levelKillCount);
    if (kind == KillKind::Boss) {
        return;
    }
    raise(Level1Script::level1KillCount);
    raise(Level2Script::level2KillCount);
    raise(Level3Script::level3KillCount);
    if (kind == KillKind::OrdinaryLevel5) {
        raise(Level5Script::level5KillCount);
    }
}

} // namespace fistfall
