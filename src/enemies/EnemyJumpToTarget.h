#pragma once
#include "enemies/BallisticLob.h"
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A scripted approach: waits `waitDuration` seconds, leaps on the ballistic lob
// to where `Target` stands at the leap, and on landing switches on its collider
// and the switched-off `EnemyBasic` on the same object.
class EnemyJumpToTarget : public platform::Behaviour {
  public:
    platform::Ref<platform::Transform> Target;
    float firingAngle = 45.0f;
    float gravitySpeed = 9.8f;
    float waitDuration = 0.0f;
    platform::Ref<platform::Collider> coll;
    platform::Ref<platform::Transform> Projectile;
    platform::Ref<platform::Transform> myTransform;
    LobFlight lob;

    void onMade() override;
    void onCreate() override;

    platform::Sequence WaitBeforeJump();
    platform::Sequence SimulateProjectile();
};

} // namespace fistfall
