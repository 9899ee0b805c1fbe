/*
 * Sends its own object off on a lob at creation, and spawns `impact` at its own place when
 * something tagged as the player enters the trigger. onMade and onCreate bind the same transform
 * under two names, and SimulateProjectile passes both to the shared simulateProjectile along with
 * the target's position and the tuning values. The trigger handler leaves the flight alone, so a
 * second entry spawns a second effect.
 */
#include "enemies/ObstacleThrowObject.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void ObstacleThrowObject::onMade() {
    myTransform = platform::Ref<platform::Transform>(&object());
}

void ObstacleThrowObject::onCreate() {
    Projectile = platform::Ref<platform::Transform>(&object());
    startSequence(SimulateProjectile());
}

void ObstacleThrowObject::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        world().instantiate(impact, transform().position(), transform().rotation());
    }
}

// Not a coroutine itself, as it only returns the Sequence it is given. Its arguments,
// Target->position() among them, are therefore evaluated during the call in onCreate, and
// Projectile and myTransform must both be bound by then.
platform::Sequence ObstacleThrowObject::SimulateProjectile() {
    return simulateProjectile(time(), lob, *Projectile, *myTransform, Target->position(), firingAngle,
                              gravitySpeed);
}

namespace {
using O = ObstacleThrowObject;
const platform::BehaviourType<O> type{"ObstacleThrowObject",
                                      {
                                          platform::required(platform::field("Target", &O::Target)),
                                          platform::field("spawnPlace", &O::spawnPlace),
                                          platform::field("firingAngle", &O::firingAngle),
                                          platform::field("gravitySpeed", &O::gravitySpeed),
                                          platform::field("impact", &O::impact),
                                          platform::field("duration", &O::duration),
                                          platform::field("isCoro", &O::isCoro),
                                          platform::state("Projectile", &O::Projectile),
                                          platform::state("myTransform", &O::myTransform),
                                          platform::state("lob", &O::lob),
                                      }};
} // namespace

} // namespace fistfall
