#pragma once
#include "core/Vocabulary.h"
#include "player/FlyingAttack.h"

namespace fistfall {

// An enemy's flying attack (a bullet, a charge clone): it strikes the player.
class AttackSpawner : public FlyingAttack {
  public:
    AttackSpawner() : FlyingAttack(tags::Player) {}
};

} // namespace fistfall
