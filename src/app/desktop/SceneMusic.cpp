/*
 * Chooses the music in two stages: look() scans the scene's objects and keeps references to the
 * few that matter, and choose() then reads just those on each call. The scan is repeated on a
 * scene change, so objects added later in a scene are not noticed.
 */
#include "app/desktop/SceneMusic.h"

#include "bosses/BossLevel1.h"
#include "bosses/BossLevel2.h"
#include "core/Vocabulary.h"
#include "platform/Components.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "story/DialogueManager.h"
#include "story/StoryIntro.h"
#include "story/StoryIntroFinal.h"

namespace fistfall {

void SceneMusic::look(platform::World& world) {
    bool boss = false;
    // Cleared first, so nothing held from the previous scene can affect this one.
    dialogueBox_ = platform::ObjectRef();
    storyPages_.clear();
    for (platform::GameObject* object : world.allObjects()) {
        boss = boss || object->getBehaviour<BossLevel1>() != nullptr ||
               object->getBehaviour<BossLevel2>() != nullptr;
        if (const auto* dialogue = object->getBehaviour<DialogueManager>()) {
            if (platform::Animator* box = dialogue->anim.get()) {
                dialogueBox_ = platform::ObjectRef(&box->object());
            }
        }
        if (object->getBehaviour<StoryIntro>() != nullptr ||
            object->getBehaviour<StoryIntroFinal>() != nullptr) {
            storyPages_.push_back(platform::ObjectRef(object));
        }
    }
    // Scene 0 gets the menu loop even if a boss was found in it.
    if (world.sceneIndex() == 0) {
        sceneLoop_ = "music-menu";
    } else {
        sceneLoop_ = boss ? "music-boss" : "music-fight";
    }
    looked_ = true;
}

MusicChoice SceneMusic::choose(platform::World& world, bool sceneChanged) {
    if (sceneChanged || !looked_) {
        look(world);
    }
    MusicChoice choice{sceneLoop_, kLevel};
    for (const platform::ObjectRef& page : storyPages_) {
        if (const platform::GameObject* object = page.get();
            object != nullptr && object->activeInHierarchy()) {
            // An active story page overrides the scene's loop, which comes back once no page is
            // active.
            choice.clip = "music-closing";
        }
    }
    if (const platform::GameObject* box = dialogueBox_.get()) {
        if (const platform::Animator* animator = box->animator();
            animator != nullptr && box->activeInHierarchy() && animator->getBool(params::IsOpen)) {
            choice.level = kUnderDialogue;
        }
    }
    // Compared with the previous choice before that is overwritten: the same clip means only the
    // level may move, so the short fade applies.
    choice.fadeSeconds = choice.clip == playing_ ? kDuckSeconds : kSceneFadeSeconds;
    playing_ = choice.clip;
    return choice;
}

} // namespace fistfall
