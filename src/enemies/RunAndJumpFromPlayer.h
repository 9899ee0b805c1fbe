#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A scripted character that never fights: once the player comes within
// `maxDist` it runs off along +x, leaps with a fixed push, and is then put at
// `endDestination`, standing and facing -x, and switches itself off.
class RunAndJumpFromPlayer : public platform::Behaviour {
  public:
    platform::ObjectRef player;
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::RigidBody> rb;
    bool isPlayerOnSight = false;
    bool isCoroOn = false;
    float beforeJump = 0.0f;
    float maxDist = 0.0f;
    bool isJumping = false;
    float moveSpeed = 0.0f;
    platform::Ref<platform::Transform> endDestination;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence RunAndJump();
};

} // namespace fistfall
