/*
 * Flips its own collider's enabled state when something tagged Enemy enters, so a volume that was
 * on goes off after its hit.
 */
#include "player/PlayerAttackTrigger.h"

#include "core/Vocabulary.h"

namespace fistfall {

void PlayerAttackTrigger::onCreate() {
    // The collider is taken from this same object, hence the Collider part in the type entry.
    coll = platform::Ref<platform::Collider>(&object());
}

void PlayerAttackTrigger::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Enemy)) {
        coll->setEnabled(!coll->enabled());
    }
}

namespace {
const platform::BehaviourType<PlayerAttackTrigger> type{"PlayerAttackTrigger",
                                                        {platform::state("coll", &PlayerAttackTrigger::coll)},
                                                        {},
                                                        {platform::Part::Collider}};
} // namespace

} // namespace fistfall
