/*
 * The rock finds the player when it is made, then on creation launches itself and sets its own
 * expiry. From there the shared lob sequence moves it, while the trigger callback can end it
 * early. The launch needs `Target` and `myTransform`, so both are set in the earlier `onMade`
 * step.
 */
#include "enemies/EnemyThrowObject.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void EnemyThrowObject::onMade() {
    myTransform = platform::Ref<platform::Transform>(&object());
    Target = platform::Ref<platform::Transform>(world().findWithTag(tags::Player));
}

void EnemyThrowObject::onCreate() {
    Projectile = platform::Ref<platform::Transform>(&object());
    startSequence(SimulateProjectile());
    // The expiry runs from creation, not from landing: with a `duration` of 5, a rock that lands
    // after 2 seconds stays for 3 more.
    world().destroy(&object(), duration);
}

void EnemyThrowObject::onTriggerEnter(const platform::Collision& collision) {
    // Other tags are ignored, so touching anything else neither ends the rock nor shows the
    // effect.
    if (collision.compareTag(tags::Player)) {
        // The effect is placed from the rock's own position and rotation, so it is made before the
        // rock is destroyed.
        world().instantiate(impact, transform().position(), transform().rotation());
        world().destroy(&object());
    }
}

platform::Sequence EnemyThrowObject::SimulateProjectile() {
    // There is no `co_await` here, so this is a plain call: `Target->position()` is read at once,
    // while `onCreate` is still running. The lob gets a fixed point and not the player's
    // transform.
    return simulateProjectile(time(), lob, *Projectile, *myTransform, Target->position(), firingAngle,
                              gravitySpeed);
}

namespace {
using E = EnemyThrowObject;
const platform::BehaviourType<E> type{"EnemyThrowObject",
                                      {
                                          platform::state("Target", &E::Target),
                                          platform::field("firingAngle", &E::firingAngle),
                                          platform::field("gravitySpeed", &E::gravitySpeed),
                                          platform::field("impact", &E::impact),
                                          platform::field("duration", &E::duration),
                                          platform::state("Projectile", &E::Projectile),
                                          platform::state("myTransform", &E::myTransform),
                                          platform::state("lob", &E::lob),
                                      }};
} // namespace

} // namespace fistfall
