/*
 * Turns a fall into a pit into lost health and a return to the last checkpoint, all from one
 * trigger handler. Checkpoint tags merely store an index, which the pit branch later uses. The
 * damage is written straight to the class-wide PlayerStatus::health, so blocking does not reduce
 * it.
 */
#include "player/PlayerFallingRespawn.h"

#include "core/Vocabulary.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"

namespace fistfall {

void PlayerFallingRespawn::onCreate() {
    // Index 0 is used before any checkpoint and 3 is the highest, so respawnPlaces needs four
    // entries.
    respawnPlace = 0;
}

void PlayerFallingRespawn::onTriggerEnter(const platform::Collision& collision) {
    // The last checkpoint touched wins, even an earlier one passed again.
    if (collision.compareTag(tags::RespawnOne)) {
        respawnPlace = 1;
    }
    if (collision.compareTag(tags::RespawnTwo)) {
        respawnPlace = 2;
    }
    if (collision.compareTag(tags::RespawnThree)) {
        respawnPlace = 3;
    }
    if (collision.compareTag(tags::Pit)) {
        PlayerStatus::health -= 20.0f;
        // Runs before the health test, so a fatal fall moves the player too.
        player->setPosition(respawnPlaces[static_cast<std::size_t>(respawnPlace)]->position());
        // No dying pose after a fall: the menu comes at once.
        if (PlayerStatus::health <= 0.0f) {
            PlayerStatus::health = 0.0f;
            deathMenu->setActive(true);
            object().setActive(false);
            time().setTimeScale(0.0f);
        }
    }
}

namespace {
using PFR = PlayerFallingRespawn;
const platform::BehaviourType<PFR> type{
    "PlayerFallingRespawn",
    {
        platform::required(platform::field("respawnPlaces", &PFR::respawnPlaces)),
        platform::state("respawnPlace", &PFR::respawnPlace),
        platform::required(platform::field("deathMenu", &PFR::deathMenu)),
        platform::required(platform::field("player", &PFR::player)),
    }};
} // namespace

} // namespace fistfall
