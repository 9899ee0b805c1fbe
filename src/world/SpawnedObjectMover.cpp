/*
 * Advances the object along its forward axis on frame ticks and destroys it when a volume tagged
 * SpawnedObjectEnd is entered.
 */
#include "world/SpawnedObjectMover.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void SpawnedObjectMover::onFrameTick() {
    // Per frame, not per second: the lane's pace follows the frame rate.
    transform().setPosition(transform().position() + transform().forward() * speed);
}

void SpawnedObjectMover::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::SpawnedObjectEnd)) {
        // Destroys the whole object, not just this behaviour; contacts with other tags change
        // nothing here.
        world().destroy(&object());
    }
}

namespace {
const platform::BehaviourType<SpawnedObjectMover> type{"SpawnedObjectMover",
                                                       {platform::field("speed", &SpawnedObjectMover::speed)},
                                                       {},
                                                       {platform::Part::Collider}};
} // namespace

} // namespace fistfall
