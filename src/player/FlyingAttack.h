#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The flight every straight-flying attack shares: its velocity along its facing.
void flyAlongFacing(platform::RigidBody& body, const platform::Transform& transform, float speed);

// A flying attack clone (bullets, a charger's charge): flies straight along its
// facing at `speed`, shows a hit effect and vanishes on the first object with
// its target's tag, and expires after `time` seconds otherwise. The enemies'
// and the player's kinds differ only in that tag.
class FlyingAttack : public platform::Behaviour {
  public:
    platform::Ref<platform::RigidBody> rb;
    float speed = 0.0f;
    float time = 0.0f;
    platform::TemplateRef impact;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;

  protected:
    explicit FlyingAttack(const std::string& targetTag) : targetTag_(targetTag) {}

  private:
    const std::string& targetTag_;
};

} // namespace fistfall
