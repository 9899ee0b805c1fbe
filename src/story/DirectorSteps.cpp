/*
 * Joins the level directors to the dialogue box and to the save store.
 */
#include "story/DirectorSteps.h"

#include <string>

#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "platform/GameObject.h"
#include "story/DialogueTrigger.h"

namespace fistfall {

void triggerDialogue(platform::ObjectRef& dialogue) {
    if (DialogueTrigger* trigger = dialogue->getBehaviour<DialogueTrigger>()) {
        trigger->TriggerDialogue();
    }
}

void recordWin(int level) {
    // Bound by reference, so the assignment changes the flag GameControl hands out, and the same
    // value is then saved.
    bool& clear = GameControl::levelClear(level);
    clear = true;
    PreferenceStore::SetInt("killcount", GameControl::killCount);
    PreferenceStore::SetBool("level" + std::to_string(level) + "clear", clear);
    PreferenceStore::Flush();
}

} // namespace fistfall
