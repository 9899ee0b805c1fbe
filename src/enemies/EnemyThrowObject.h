#pragma once
#include "enemies/BallisticLob.h"
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A thrower's rock: lobbed at the spot where the player stood at the throw,
// vanishing with a hit effect on the player, or after `duration` seconds.
class EnemyThrowObject : public platform::Behaviour {
  public:
    platform::Ref<platform::Transform> Target;
    float firingAngle = 45.0f;
    float gravitySpeed = 9.8f;
    platform::TemplateRef impact;
    float duration = 0.0f;
    platform::Ref<platform::Transform> Projectile;
    platform::Ref<platform::Transform> myTransform;
    LobFlight lob;

    void onMade() override;
    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;

    platform::Sequence SimulateProjectile();
};

} // namespace fistfall
