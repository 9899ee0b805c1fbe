/*
 * Drives a projectile by one timed launch and by what it touches. onCreate takes the rigid body
 * and starts StartMoving, which sets the velocity once after the wait; from then on physics
 * carries it while onFrameTick only spins it. onTriggerEnter reverses or destroys it by the tag it
 * meets.
 */
#include "bosses/Boss1SpecialAttack1.h"

#include "core/Vocabulary.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace fistfall {

namespace {
// A reflected projectile comes back this much faster.
constexpr float kReflectFactor = -1.4f;
} // namespace

void Boss1SpecialAttack1::onCreate() {
    rb = platform::Ref<platform::RigidBody>(&object());
    startSequence(StartMoving());
}

platform::Sequence Boss1SpecialAttack1::StartMoving() {
    co_await platform::seconds(waitTime);
    // The up axis is read after the wait, so a spin about x or z during it changes the launch
    // heading, while a spin about y does not.
    rb->setVelocity(transform().up() * speed);
}

void Boss1SpecialAttack1::onFrameTick() {
    // The frame time makes x, y and z turn rates per second, whatever the frame rate.
    transform().rotateLocal(platform::Vec3(x, y, z) * time().deltaTime());
}

void Boss1SpecialAttack1::onTriggerEnter(const platform::Collision& collision) {
    // Taken afresh from the up axis, not from the velocity: a second reflecting
    // border keeps it going backward.
    if (collision.compareTag(tags::BossAttackBorderReflect)) {
        // With speed 10 it goes back along its up axis at 14.
        rb->setVelocity(transform().up() * speed * kReflectFactor);
    }
    if (collision.compareTag(tags::BossAttackBorder)) {
        world().destroy(&object());
    }
    if (collision.compareTag(tags::Player)) {
        world().instantiate(impact, transform().position(), transform().rotation());
        world().destroy(&object());
    }
    if (collision.compareTag(tags::BossBorder)) {
        world().destroy(&object());
    }
}

namespace {
using platform::field;
using S = Boss1SpecialAttack1;
const platform::BehaviourType<S> type{"Boss1SpecialAttack1",
                                      {
                                          field("x", &S::x),
                                          field("y", &S::y),
                                          field("z", &S::z),
                                          platform::state("rb", &S::rb),
                                          field("speed", &S::speed),
                                          field("waitTime", &S::waitTime),
                                          platform::required(field("impact", &S::impact)),
                                      },
                                      {},
                                      {platform::Part::RigidBody, platform::Part::Collider}};
} // namespace

} // namespace fistfall
