/*
 * Clones a template at the object's own position and rotation while the player is inside its
 * trigger volume. The trigger callbacks just record presence; the frame tick turns that into a
 * spawn sequence. isCoro admits one sequence at a time, which spaces the clones by the wait inside
 * it.
 */
#include "world/SpawningObjectNearPlayer.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void SpawningObjectNearPlayer::onFrameTick() {
    if (isPlayerOnSight && !isCoro) {
        startSequence(SpawnObject());
    }
}

void SpawningObjectNearPlayer::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        isPlayerOnSight = true;
    }
}

void SpawningObjectNearPlayer::onTriggerExit(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        // Leaving does not cancel a wait in progress. isCoro stays set until it runs out, so
        // stepping out and back in cannot bring the next clone early.
        isPlayerOnSight = false;
    }
}

platform::Sequence SpawningObjectNearPlayer::SpawnObject() {
    isCoro = true;
    world().instantiate(obstacle, transform().position(), transform().rotation());
    co_await platform::seconds(duration);
    isCoro = false;
}

namespace {
using platform::field;
using platform::state;
const platform::BehaviourType<SpawningObjectNearPlayer> type{
    "SpawningObjectNearPlayer",
    {
        platform::required(field("obstacle", &SpawningObjectNearPlayer::obstacle)),
        state("isPlayerOnSight", &SpawningObjectNearPlayer::isPlayerOnSight),
        state("isCoro", &SpawningObjectNearPlayer::isCoro),
        field("duration", &SpawningObjectNearPlayer::duration),
    },
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
