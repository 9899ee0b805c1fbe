/*
 * Waits for the player to come near, then plays one escape that cannot be called off. onFrameTick
 * does the running and starts RunAndJump, which handles the turn, the timing, the leap and the
 * landing. They share three flags that are set and never cleared here: one keeps the escape going,
 * one ends the running, and one stops a second sequence from starting.
 */
#include "enemies/RunAndJumpFromPlayer.h"

#include <glm/geometric.hpp>

#include "core/Vocabulary.h"
#include "platform/Time.h"

namespace fistfall {

void RunAndJumpFromPlayer::onCreate() {
    rb = platform::Ref<platform::RigidBody>(&object());
    anim = platform::Ref<platform::Animator>(&object());
    anim->setFloat(params::MoveSpeed, 0.0f);
}

void RunAndJumpFromPlayer::onFrameTick() {
    // A distance of exactly maxDist counts as near. The flag stays set, so the character keeps
    // running even if the player drops back out of range.
    if (glm::distance(transform().position(), player->transform().position()) <= maxDist) {
        isPlayerOnSight = true;
        anim->setFloat(params::MoveSpeed, 0.0f);
    }
    if (!isPlayerOnSight) {
        return;
    }
    // The first step follows the facing it had; the turn to +x comes with the sequence.
    if (!isJumping) {
        // Local +z is forward, so the sequence's yaw of 90 turns this into a run along +x. At a
        // moveSpeed of 6 and a frame of 0.02 seconds the step is 0.12.
        transform().translateLocal(platform::Vec3(0.0f, 0.0f, moveSpeed * time().deltaTime()));
        anim->setFloat(params::MoveSpeed, 1.0f);
    }
    if (!isCoroOn) {
        startSequence(RunAndJump());
    }
}

platform::Sequence RunAndJumpFromPlayer::RunAndJump() {
    isCoroOn = true;
    transform().setEulerAngles(platform::Vec3(0.0f, 90.0f, 0.0f));
    // The run goes on during this wait, since onFrameTick keeps stepping until isJumping is set: a
    // moveSpeed of 6 and a wait of 0.5 seconds cover about 3 units.
    co_await platform::seconds(beforeJump);
    anim->setBool(params::IsJumping, true);
    isJumping = true;
    rb->setVelocity(platform::Vec3(60.0f, 22.0f, 0.0f));
    co_await platform::seconds(1.2f);
    // The landing spot does not depend on how far the leap got, as the position is simply
    // replaced.
    transform().setPosition(endDestination->position());
    // What is left of the leap would carry it off its destination at once.
    rb->setVelocity(platform::Vec3(0.0f));
    anim->setBool(params::IsJumping, false);
    transform().setEulerAngles(platform::Vec3(0.0f, -90.0f, 0.0f));
    anim->setFloat(params::MoveSpeed, 0.0f);
    // Comes last, once the pose is settled. isJumping and isCoroOn remain true, so enabling the
    // behaviour again would neither run nor leap.
    setEnabled(false);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using R = RunAndJumpFromPlayer;
const platform::BehaviourType<R> type{"RunAndJumpFromPlayer",
                                      {
                                          required(field("player", &R::player)),
                                          state("anim", &R::anim),
                                          state("rb", &R::rb),
                                          state("isPlayerOnSight", &R::isPlayerOnSight),
                                          state("isCoroOn", &R::isCoroOn),
                                          field("beforeJump", &R::beforeJump),
                                          field("maxDist", &R::maxDist),
                                          state("isJumping", &R::isJumping),
                                          field("moveSpeed", &R::moveSpeed),
                                          required(field("endDestination", &R::endDestination)),
                                      },
                                      {},
                                      {platform::Part::Animator, platform::Part::RigidBody}};
} // namespace

} // namespace fistfall
