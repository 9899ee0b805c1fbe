#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A flying hit volume (the player's bullets): flies along its facing, strikes
// the first enemy it meets with an effect, and expires after `time` seconds.
class AttackSpawnerPlayer : public platform::Behaviour {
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
