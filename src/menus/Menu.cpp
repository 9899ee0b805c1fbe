/*
 * Gives menu buttons their effect on time, scenes and audio, and keeps one sound choice for the
 * whole program. The choice lives in a static flag that every Menu shares: onMade fills it from
 * the preference store and applies it, and Sound changes, applies and saves it.
 */
#include "menus/Menu.h"

#include "core/PreferenceStore.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace fistfall {

namespace {
const char* const kVolumeKey = "allvolume";
} // namespace

bool Menu::allvolume = false;

void Menu::onMade() {
    // With nothing saved the flag keeps its current value, which begins as false, so the audio is
    // then paused.
    if (PreferenceStore::HasKey(kVolumeKey)) {
        allvolume = PreferenceStore::GetBool(kVolumeKey);
    }
    // A menu without a toggle on screen (say, a pause panel that leaves it out)
    // still applies the saved choice to the audio.
    platform::Widget* toggle = volume.get();
    if (!allvolume) {
        world().audio().setPaused(true);
        if (toggle) {
            toggle->setIsOn(false);
        }
    }
    // Switching the toggle may have run its handler, so the flag is read afresh.
    if (allvolume) {
        if (toggle) {
            toggle->setIsOn(true);
        }
        world().audio().setPaused(false);
    }
}

void Menu::Pause() {
    time().setTimeScale(0.0f);
}

// Sets normal speed outright and does not bring back an earlier scale: 0.5 before Pause becomes 1
// after Resume.
void Menu::Resume() {
    time().setTimeScale(1.0f);
}

void Menu::MoveScene(int scene) {
    world().loadScene(scene);
}

void Menu::Exit() {
    world().requestQuit();
}

void Menu::SaveReplay() {
    world().askHost("saveReplay");
}

void Menu::Sound(bool isMusicOn) {
    if (isMusicOn) {
        world().audio().setPaused(false);
        allvolume = true;
    } else {
        world().audio().setPaused(true);
        allvolume = false;
    }
    // Saved from the flag, so the flag has to be set first. The flush follows at once, with no
    // closing step to wait for.
    PreferenceStore::SetBool(kVolumeKey, allvolume);
    PreferenceStore::Flush();
}

namespace {
using platform::operation;
const platform::BehaviourType<Menu> type{"Menu",
                                         {platform::field("volume", &Menu::volume)},
                                         {
                                             operation("Pause", &Menu::Pause),
                                             operation("Resume", &Menu::Resume),
                                             operation("MoveScene", &Menu::MoveScene),
                                             operation("Exit", &Menu::Exit),
                                             operation("SaveReplay", &Menu::SaveReplay),
                                             operation("Sound", &Menu::Sound),
                                         }};
// Listed apart from the fields above because it belongs to the class and not to one menu.
const platform::StaticValue statics[] = {{"Menu.allvolume", &Menu::allvolume}};
} // namespace

} // namespace fistfall
