#pragma once
#include "core/Vocabulary.h"
#include "player/FlyingAttack.h"

namespace fistfall {

// An attack launched on the dog's side: the same flight and burst as the other
// flying attacks, but along its negative forward axis (the way the dog's model
// faces), bursting on the first enemy it meets.
class AttackSpawnerDog : public FlyingAttack {
  public:
    AttackSpawnerDog() : FlyingAttack(tags::Enemy) {}

    void onFrameTick() override;
};

} // namespace fistfall
