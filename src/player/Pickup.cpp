/*
 * Destroys its own object when something tagged Player enters its trigger; anything else leaves it
 * in place.
 */
#include "player/Pickup.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void Pickup::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        world().destroy(&object());
    }
}

namespace {
const platform::BehaviourType<Pickup> type{"Pickup", {}};
} // namespace

} // namespace fistfall
