#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A flying enemy attack (a bullet, a charge clone): flies straight along its
// facing, shows a hit effect and vanishes on the player, and expires after
// `time` seconds otherwise.
class AttackSpawner : public platform::Behaviour {
  public:
    platform::Ref<platform::RigidBody> rb;
    float speed = 0.0f;
    float time = 0.0f;
    platform::TemplateRef impact;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
