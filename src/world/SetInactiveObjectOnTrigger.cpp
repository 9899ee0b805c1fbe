/*
 * When a collider tagged as the player enters the volume, deactivates the target first and then
 * the volume's own object, so one entry takes both out of play.
 */
#include "world/SetInactiveObjectOnTrigger.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void SetInactiveObjectOnTrigger::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        target->setActive(false);
        object().setActive(false);
    }
}

namespace {
const platform::BehaviourType<SetInactiveObjectOnTrigger> type{
    "SetInactiveObjectOnTrigger",
    {platform::required(platform::field("target", &SetInactiveObjectOnTrigger::target))},
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
