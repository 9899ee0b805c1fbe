/*
 * Adds a death to both shared totals, then to each level counter registered, by its own
 * constructor, for that kind.
 */
#include "core/KillTally.h"

#include <algorithm>
#include <limits>

#include "core/GameControl.h"

namespace fistfall {

namespace {
void raise(int& counter) {
    if (counter < std::numeric_limits<int>::max()) {
        ++counter;
    }
}

// Filled at static initialisation, so it is made on first use.
std::vector<const KillCounter*>& levelCounters() {
    static std::vector<const KillCounter*> counters;
    return counters;
}
} // namespace

KillCounter::KillCounter(int& counter, std::initializer_list<KillKind> kinds)
    : counter_(counter), kinds_(kinds) {
    // The list keeps this address and nothing removes it, so the counter must stay in place while
    // kills are counted.
    levelCounters().push_back(this);
}

void countKill(KillKind kind) {
    raise(GameControl::killCount);
    raise(GameControl::levelKillCount);
    for (const KillCounter* level : levelCounters()) {
        // A kind listed twice still raises its counter once.
        if (std::find(level->kinds_.begin(), level->kinds_.end(), kind) != level->kinds_.end()) {
            raise(level->counter_);
        }
    }
}

} // namespace fistfall
