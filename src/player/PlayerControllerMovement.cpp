/*
 * Turns the stick into a speed and a facing every frame and moves the character by the result.
 * moveDirection is the link between frames: its x and z are replaced on each tick, while y
 * persists, gathering gravity and taking the launch speed that Jump writes. Jump moves nothing
 * itself; the next frame tick carries it out.
 */
#include "player/PlayerControllerMovement.h"

#include <cmath>

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/Trigonometry.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"

namespace fistfall {

void PlayerControllerMovement::onCreate() {
    controller = platform::Ref<platform::CharacterMover>(&object());
}

void PlayerControllerMovement::onFrameTick() {
    const float h = input().axis(inputs::Horizontal);
    const float v = input().axis(inputs::Vertical);
    // Keeping the old y lets the fall speed build up; a 0 here would wipe out a jump before it
    // moved anything.
    moveDirection = platform::Vec3(h * moveSpeed, moveDirection.y, v * moveSpeed);
    // With the stick released this turns the character back to face 0 degrees.
    angle = platform::atan2(h, v) * platform::kRadiansToDegrees;
    transform().setRotation(platform::quatFromYaw(angle));
    // Once per frame, not scaled by the frame time.
    moveDirection.y += world().physics().gravity().y * gravityScale;
    // moveDirection is a speed per second, so a speed of 5 over a 0.02 s frame becomes a step of
    // 0.1.
    controller->move(moveDirection * time().deltaTime());
}

void PlayerControllerMovement::Jump() {
    if (!GameControl::isRifle && controller->isGrounded() && !PlayerStatus::isDead) {
        // Replaces the accumulated vertical speed instead of adding to it, so earlier falling does
        // not weaken the launch.
        moveDirection.y = jumpForce;
    }
}

namespace {
using platform::field;
using PCM = PlayerControllerMovement;
const platform::BehaviourType<PCM> type{"PlayerControllerMovement",
                                        {
                                            field("moveSpeed", &PCM::moveSpeed),
                                            platform::state("controller", &PCM::controller),
                                            field("moveDirection", &PCM::moveDirection),
                                            field("angle", &PCM::angle),
                                            field("jumpForce", &PCM::jumpForce),
                                            field("gravityScale", &PCM::gravityScale),
                                        },
                                        {platform::operation("Jump", &PCM::Jump)},
                                        {platform::Part::CharacterMover}};
} // namespace

} // namespace fistfall
