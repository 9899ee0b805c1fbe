#pragma once
#include "core/Vocabulary.h"
#include "player/FlyingAttack.h"

namespace fistfall {

// The player's bullets: the same flight, striking the first enemy they meet.
class AttackSpawnerPlayer : public FlyingAttack {
  public:
    AttackSpawnerPlayer() : FlyingAttack(tags::Enemy) {}
};

} // namespace fistfall
