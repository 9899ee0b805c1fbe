#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A runner that heads straight for its destination, tilting up or down as it
// must, and stands once within `radiusToTarget` of it.
class NPCMovesAToB : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Transform> final;
    float MoveSpeed = 0.0f;
    float radiusToTarget = 0.0f;

    void onCreate() override;
    void onFrameTick() override;
};

} // namespace fistfall
