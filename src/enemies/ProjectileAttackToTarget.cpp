/*
 * Sends a weapon on a straight course chosen once. onMade finds the target, onCreate turns the
 * object towards where that target is at that moment and hands its body to flyAlongFacing, and
 * nothing steers it afterwards. The ground trigger ends the flight.
 */
#include "enemies/ProjectileAttackToTarget.h"

#include "core/Vocabulary.h"
#include "platform/World.h"
#include "player/FlyingAttack.h"
#include "player/ObjectHandler.h"

namespace fistfall {

void ProjectileAttackToTarget::onMade() {
    Target = platform::Ref<platform::Transform>(world().findWithTag(tags::PlayerTarget));
}

void ProjectileAttackToTarget::onCreate() {
    // The countdown starts at creation and landing does not extend it: with a duration of 5 and a
    // landing after 2 seconds, 3 seconds are left on the ground.
    world().destroy(&object(), duration);
    coll = platform::Ref<platform::Collider>(&object());
    rb = platform::Ref<platform::RigidBody>(&object());
    transform().setRotation(platform::lookRotation(Target->position() - transform().position()));
    transform().lookAt(Target->position());
    // Comes after the turn, because the facing passed in here is the course.
    flyAlongFacing(*rb, transform(), moveSpeed);
}

// Other tags are ignored here, so the weapon keeps its course through them.
void ProjectileAttackToTarget::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Ground)) {
        handle->setActive(true);
        rb->setVelocity(platform::Vec3(0.0f));
        // With the player's hands already full, the landed weapon goes quiet.
        if (ObjectHandler::isPicked) {
            coll->setEnabled(false);
        }
    }
}

namespace {
using P = ProjectileAttackToTarget;
// onTriggerEnter uses the handle without a test, hence required.
const platform::BehaviourType<P> type{"ProjectileAttackToTarget",
                                      {
                                          platform::state("Target", &P::Target),
                                          platform::state("rb", &P::rb),
                                          platform::field("moveSpeed", &P::moveSpeed),
                                          platform::field("duration", &P::duration),
                                          platform::state("coll", &P::coll),
                                          platform::required(platform::field("handle", &P::handle)),
                                      },
                                      {},
                                      {platform::Part::RigidBody, platform::Part::Collider}};
} // namespace

} // namespace fistfall
