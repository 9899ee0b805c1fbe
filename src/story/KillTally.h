#pragma once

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

} // namespace fistfall
