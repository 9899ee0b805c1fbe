/*
 * Starts the conversation held by another object when the player enters, then switches this
 * volume's own object off so that it is used up.
 */
#include "story/SetDialogueOnTrigger.h"

#include "core/Vocabulary.h"
#include "platform/World.h"
#include "story/DialogueTrigger.h"

namespace fistfall {

void SetDialogueOnTrigger::onTriggerEnter(const platform::Collision& collision) {
    if (!collision.compareTag(tags::Player)) {
        return;
    }
    // Without a DialogueTrigger no talk starts, yet the volume still goes.
    if (DialogueTrigger* trigger = dialogue->getBehaviour<DialogueTrigger>()) {
        trigger->TriggerDialogue();
    }
    object().setActive(false);
}

namespace {
const platform::BehaviourType<SetDialogueOnTrigger> type{
    "SetDialogueOnTrigger",
    {platform::required(platform::field("dialogue", &SetDialogueOnTrigger::dialogue))},
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
