/*
 * Spawns `impact` at this object's own position and rotation, not at the point of contact, when
 * something tagged as the player enters the trigger; other tags are ignored.
 */
#include "enemies/ImpactOnPlayer.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void ImpactOnPlayer::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        world().instantiate(impact, transform().position(), transform().rotation());
    }
}

namespace {
const platform::BehaviourType<ImpactOnPlayer> type{"ImpactOnPlayer",
                                                   {platform::field("impact", &ImpactOnPlayer::impact)}};
} // namespace

} // namespace fistfall
