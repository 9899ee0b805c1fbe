/*
 * Starts the conversation on this same object at the player's first entry and keeps a flag to
 * ignore the later ones.
 */
#include "story/StoryTrigger.h"

#include "core/Vocabulary.h"
#include "platform/World.h"
#include "story/DialogueTrigger.h"

namespace fistfall {

void StoryTrigger::onTriggerEnter(const platform::Collision& collision) {
    if (!collision.compareTag(tags::Player)) {
        return;
    }
    if (!isTriggering) {
        if (DialogueTrigger* trigger = object().getBehaviour<DialogueTrigger>()) {
            trigger->TriggerDialogue();
        }
    }
    // Set even when no DialogueTrigger was found, so the first entry counts either way.
    isTriggering = true;
}

namespace {
const platform::BehaviourType<StoryTrigger> type{
    "StoryTrigger",
    {platform::state("isTriggering", &StoryTrigger::isTriggering)},
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
