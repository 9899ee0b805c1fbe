#include "story/DialogueTrigger.h"

#include "platform/World.h"
#include "story/DialogueManager.h"

namespace fistfall {

void DialogueTrigger::TriggerDialogue() {
    // Looked up on every call: the box may come and go with the scene's objects.
    if (DialogueManager* manager = world().findBehaviour<DialogueManager>()) {
        manager->StartDialogue(dialogue);
    }
}

namespace {
const platform::BehaviourType<DialogueTrigger> type{
    "DialogueTrigger",
    {platform::field("dialogue", &DialogueTrigger::dialogue)},
    {platform::operation("TriggerDialogue", &DialogueTrigger::TriggerDialogue)}};
} // namespace

} // namespace fistfall
