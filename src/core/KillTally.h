#pragma once
#include <initializer_list>
#include <vector>

namespace fistfall {

// Which counters an enemy's death raises besides the lifetime and level counts.
enum class KillKind {
    Ordinary,       // ranged enemies: not counted for level 5
    OrdinaryLevel5, // melee, animals and chargers: also level 5
    Boss,           // the second boss: only the lifetime and level counts (it raises its director's own)
};

// The kill tally: every enemy calls this once, at its one-time death handling.
// Each counter stops at the largest int instead of wrapping round.
void countKill(KillKind kind);

// A class-wide counter of a level's own, kept by that level's director: from
// start-up on, the tally raises it at every death of one of `kinds`, in every
// scene; only its director reads it.
class KillCounter {
  public:
    KillCounter(int& counter, std::initializer_list<KillKind> kinds);

  private:
    friend void countKill(KillKind kind);
    int& counter_;
    std::vector<KillKind> kinds_;
};

} // namespace fistfall
