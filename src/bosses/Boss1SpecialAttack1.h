#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The spinning projectile of the first boss's special attack: it waits, then
// flies along its own up axis; reflecting borders send it back faster, the other
// borders and the player end it.
class Boss1SpecialAttack1 : public platform::Behaviour {
  public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    platform::Ref<platform::RigidBody> rb;
    float speed = 0.0f;
    float waitTime = 0.0f;
    platform::TemplateRef impact;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;

    platform::Sequence StartMoving();
};

} // namespace fistfall
