#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A runner that chases its target on the ground whenever it is farther away
// than `radiusToTarget`, and stands when within it.
class NPCFollowTarget : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Transform> target;
    float MoveSpeed = 0.0f;
    float radiusToTarget = 0.0f;

    void onCreate() override;
    void onFrameTick() override;
};

} // namespace fistfall
