/*
 * Ties a button's visibility to the player's presence in the zone and retires both once the shared
 * interaction flag is seen.
 */
#include "world/SetActiveObjectOnStay.h"

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void SetActiveObjectOnStay::onFrameTick() {
    if (GameControl::isInteracting) {
        object().setActive(false);
        // The button is hidden here as well, because the player may still be inside, with
        // onTriggerExit not yet run.
        interactButton->setActive(false);
    }
}

void SetActiveObjectOnStay::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        interactButton->setActive(true);
    }
}

void SetActiveObjectOnStay::onTriggerExit(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        interactButton->setActive(false);
    }
}

namespace {
const platform::BehaviourType<SetActiveObjectOnStay> type{
    "SetActiveObjectOnStay",
    {platform::required(platform::field("interactButton", &SetActiveObjectOnStay::interactButton))},
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
