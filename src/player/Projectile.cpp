/*
 * Switches the object off, rather than destroying it, when it enters a trigger tagged
 * ProjectileDestroyer; other tags are ignored.
 */
#include "player/Projectile.h"

#include "core/Vocabulary.h"
#include "platform/Registry.h"

namespace fistfall {

void Projectile::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::ProjectileDestroyer)) {
        object().setActive(false);
    }
}

namespace {
const platform::BehaviourType<Projectile> type{"Projectile", {}};
} // namespace

} // namespace fistfall
