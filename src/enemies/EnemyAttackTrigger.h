#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A hit volume that stops hurting at its first touch of the player or the
// ground: each such touch flips its collider, and a live one goes off.
class EnemyAttackTrigger : public platform::Behaviour {
  public:
    platform::Ref<platform::Collider> coll;

    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
