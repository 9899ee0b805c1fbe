#pragma once
// The two boss levels are directed alike: the player is held still through the
// opening conversation, then freed as the boss wakes; once the boss has died the
// closing conversation plays and, 2 s later, the level is recorded as cleared and
// its win menu shown. The directors differ only in their boss, flag and key.
#include <string>

#include "core/PreferenceStore.h"
#include "platform/GameObject.h"
#include "platform/Sequence.h"
#include "player/PlayerController.h"
#include "story/DialogueTrigger.h"

namespace fistfall::boss_director {

inline void triggerDialogue(const platform::ObjectRef& holder) {
    platform::Ref<DialogueTrigger>(holder)->TriggerDialogue();
}

// Never in the creation tick: the scene's dialogue box must be ready first.
template <class Boss, class Director> platform::Sequence intro(Director& director) {
    co_await platform::seconds(0.5f);
    PlayerController::stopMoving = true;
    triggerDialogue(director.dialogue1);
    co_await platform::seconds(6.0f);
    PlayerController::stopMoving = false;
    platform::Ref<Boss>(director.boss)->setEnabled(true);
}

// Its guard is raised at once, in the tick that starts it, so it runs once.
template <class Director>
platform::Sequence end(Director& director, bool& levelClear, const std::string& key) {
    director.isCoroEnd = true;
    triggerDialogue(director.dialogue2);
    co_await platform::seconds(2.0f);
    levelClear = true;
    PreferenceStore::SetBool(key, levelClear);
    PreferenceStore::Flush();
    director.winMenu->setActive(true);
}

} // namespace fistfall::boss_director
