/*
 * A weapon volume that answers the player's touch with an impact clone and a flip of its own
 * collider. The collider is fetched at creation and is the same one the owner's attack sequence
 * switches on.
 */
#include "enemies/EnemyBasicWeapon.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void EnemyBasicWeapon::onCreate() {
    coll = platform::Ref<platform::Collider>(&object());
}

void EnemyBasicWeapon::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        // The effect takes the weapon's own position and rotation, not the point of contact.
        world().instantiate(impact, transform().position(), transform().rotation());
        coll->setEnabled(!coll->enabled());
    }
}

namespace {
const platform::BehaviourType<EnemyBasicWeapon> type{"EnemyBasicWeapon",
                                                     {
                                                         platform::field("impact", &EnemyBasicWeapon::impact),
                                                         platform::state("coll", &EnemyBasicWeapon::coll),
                                                     },
                                                     {},
                                                     {platform::Part::Collider}};
} // namespace

} // namespace fistfall
