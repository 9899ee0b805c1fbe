/*
 * Turns the player's entry into a trigger collider into two things: a conversation started through
 * the DialogueTrigger on another object, and a timed sequence that takes control away and gives it
 * back.
 */
#include "story/HideControlOverTime.h"

#include "core/Vocabulary.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "story/DialogueTrigger.h"

namespace fistfall {

void HideControlOverTime::onTriggerEnter(const platform::Collision& collision) {
    if (!collision.compareTag(tags::Player)) {
        return;
    }
    if (DialogueTrigger* trigger = dialogue->getBehaviour<DialogueTrigger>()) {
        trigger->TriggerDialogue();
    }
    startSequence(StartDialogue());
}

platform::Sequence HideControlOverTime::StartDialogue() {
    // stopMoving is static and shared with the level intros, which also set and clear it, so it
    // has to be cleared after the wait or it would stay set.
    PlayerController::stopMoving = true;
    actionControl->setActive(false);
    co_await platform::seconds(waitTime);
    actionControl->setActive(true);
    PlayerController::stopMoving = false;
    object().setActive(false);
}

namespace {
using platform::field;
using platform::required;
const platform::BehaviourType<HideControlOverTime> type{
    "HideControlOverTime",
    {
        required(field("dialogue", &HideControlOverTime::dialogue)),
        required(field("actionControl", &HideControlOverTime::actionControl)),
        field("waitTime", &HideControlOverTime::waitTime),
    },
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
