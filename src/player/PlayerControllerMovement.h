#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The simpler mover for a player object with a character mover: sets its
// speed straight from the stick every frame and jumps from the ground.
class PlayerControllerMovement : public platform::Behaviour {
  public:
    float moveSpeed = 0.0f;
    platform::Ref<platform::CharacterMover> controller;
    platform::Vec3 moveDirection{0.0f};
    float angle = 0.0f;
    float jumpForce = 0.0f;
    float gravityScale = 0.0f;

    void onCreate() override;
    void onFrameTick() override;

    void Jump();
};

} // namespace fistfall
