#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A thrown weapon: flies straight at the scene's "PlayerTarget" point, stops
// where it meets the ground and shows its handle so it can be picked up, and
// expires after `duration` seconds. What its touch does to the player is its tag's affair.
class ProjectileAttackToTarget : public platform::Behaviour {
  public:
    platform::Ref<platform::Transform> Target;
    platform::Ref<platform::RigidBody> rb;
    float moveSpeed = 0.0f;
    float duration = 0.0f;
    platform::Ref<platform::Collider> coll;
    platform::ObjectRef handle;

    void onMade() override;
    void onCreate() override;
    void onFrameTick() override {}
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
