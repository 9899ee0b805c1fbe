/*
 * A hit volume that flips its own collider when the player or the ground enters it. onCreate takes
 * hold of the collider first, because the trigger callback uses it without a test.
 */
#include "enemies/EnemyAttackTrigger.h"

#include "core/Vocabulary.h"

namespace fistfall {

void EnemyAttackTrigger::onCreate() {
    // The collider sits on this same object; the registration below asks for that part.
    coll = platform::Ref<platform::Collider>(&object());
}

void EnemyAttackTrigger::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        coll->setEnabled(!coll->enabled());
    }
    if (collision.compareTag(tags::Ground)) {
        coll->setEnabled(!coll->enabled());
    }
}

namespace {
const platform::BehaviourType<EnemyAttackTrigger> type{"EnemyAttackTrigger",
                                                       {platform::state("coll", &EnemyAttackTrigger::coll)},
                                                       {},
                                                       {platform::Part::Collider}};
} // namespace

} // namespace fistfall
