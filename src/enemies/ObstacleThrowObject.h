#pragma once
#include "enemies/BallisticLob.h"
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// An obstacle lobbed from the scenery at an authored point, once, when it is
// created or first activated. It shows a hit effect on the player and flies on.
class ObstacleThrowObject : public platform::Behaviour {
  public:
    platform::Ref<platform::Transform> Target;
    platform::Ref<platform::Transform> spawnPlace;
    float firingAngle = 45.0f;
    float gravitySpeed = 9.8f;
    platform::TemplateRef impact;
    float duration = 0.0f;
    bool isCoro = false;
    platform::Ref<platform::Transform> Projectile;
    platform::Ref<platform::Transform> myTransform;
    LobFlight lob;

    void onMade() override;
    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;

    platform::Sequence SimulateProjectile();
};

} // namespace fistfall
