/*
 * Swaps itself for a closed border when the player enters.
 */
#include "world/SetActiveBorderOnTrigger.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

void SetActiveBorderOnTrigger::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        borderClosed->setActive(true);
        // Going inactive keeps this from running again; borderClosed must therefore be another
        // object, or this line would switch it straight off.
        object().setActive(false);
    }
}

namespace {
const platform::BehaviourType<SetActiveBorderOnTrigger> type{
    "SetActiveBorderOnTrigger",
    {platform::required(platform::field("borderClosed", &SetActiveBorderOnTrigger::borderClosed))},
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
