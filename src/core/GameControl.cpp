/*
 * Holds the class-wide game state, such as weapon flags, ammunition, kill counts and cleared
 * levels, that other classes read directly. On creation it loads the cleared levels and the total
 * kill count from PreferenceStore, and on quitting it flushes the store. Interact raises
 * isInteracting for a short moment through a timed sequence.
 */
#include "core/GameControl.h"

#include <iterator>
#include <string>

#include "core/PreferenceStore.h"
#include "platform/Registry.h"

namespace fistfall {

bool GameControl::isUnarmed = false;
int GameControl::pistolAmmo = 0;
int GameControl::shotgunAmmo = 0;
bool GameControl::isRifle = false;
bool GameControl::isPistol = false;
bool GameControl::isInteracting = false;
int GameControl::killCount = 0;
int GameControl::levelKillCount = 0;
bool GameControl::isLevel1Clear = false;
bool GameControl::isLevel2Clear = false;
bool GameControl::isLevel3Clear = false;
bool GameControl::isLevel4Clear = false;
bool GameControl::isLevel5Clear = false;
bool GameControl::isLevel6Clear = false;
bool GameControl::isLevel7Clear = false;
bool GameControl::isLevel8Clear = false;
bool GameControl::isLevel9Clear = false;

bool& GameControl::levelClear(int level) {
    // The order is the level number, with level 1 at index 0. Another level needs an entry here
    // and a higher bound in the loop of onCreate, which otherwise would not load it.
    static bool* const flags[] = {&isLevel1Clear, &isLevel2Clear, &isLevel3Clear,
                                  &isLevel4Clear, &isLevel5Clear, &isLevel6Clear,
                                  &isLevel7Clear, &isLevel8Clear, &isLevel9Clear};
    if (level < 1 || level > static_cast<int>(std::size(flags))) {
        // No such level: it reads as not cleared, and a write to it lands nowhere.
        static bool noSuchLevel = false;
        // The caller gets a writable reference and may have set it to true, so it is cleared
        // before each use. Level 0 and level 10 both end up here.
        noSuchLevel = false;
        return noSuchLevel;
    }
    return *flags[level - 1];
}

void GameControl::onCreate() {
    for (int level = 1; level <= 9; ++level) {
        const std::string key = "level" + std::to_string(level) + "clear";
        // A missing key leaves the flag at its present value instead of forcing it to false.
        if (PreferenceStore::HasKey(key)) {
            levelClear(level) = PreferenceStore::GetBool(key);
        }
    }
    if (PreferenceStore::HasKey("killcount")) {
        killCount = PreferenceStore::GetInt("killcount");
    }
}

void GameControl::onApplicationQuit() {
    PreferenceStore::Flush();
}

void GameControl::Interact() {
    // Ends a pulse still running, so its late reset cannot cut the new one short: after presses at
    // 0 s and 0.2 s the flag falls at about 0.5 s, not at 0.3 s.
    stopAllSequences();
    startSequence(Interacting());
}

platform::Sequence GameControl::Interacting() {
    isInteracting = true;
    co_await platform::seconds(0.3f);
    isInteracting = false;
}

namespace {
using platform::StaticValue;
const platform::BehaviourType<GameControl> type{
    "GameControl", {}, {platform::operation("Interact", &GameControl::Interact)}};
const StaticValue statics[] = {
    {"GameControl.isUnarmed", &GameControl::isUnarmed},
    {"GameControl.pistolAmmo", &GameControl::pistolAmmo},
    {"GameControl.shotgunAmmo", &GameControl::shotgunAmmo},
    {"GameControl.isRifle", &GameControl::isRifle},
    {"GameControl.isPistol", &GameControl::isPistol},
    {"GameControl.isInteracting", &GameControl::isInteracting},
    {"GameControl.killCount", &GameControl::killCount},
    {"GameControl.levelKillCount", &GameControl::levelKillCount},
    {"GameControl.isLevel1Clear", &GameControl::isLevel1Clear},
    {"GameControl.isLevel2Clear", &GameControl::isLevel2Clear},
    {"GameControl.isLevel3Clear", &GameControl::isLevel3Clear},
    {"GameControl.isLevel4Clear", &GameControl::isLevel4Clear},
    {"GameControl.isLevel5Clear", &GameControl::isLevel5Clear},
    {"GameControl.isLevel6Clear", &GameControl::isLevel6Clear},
    {"GameControl.isLevel7Clear", &GameControl::isLevel7Clear},
    {"GameControl.isLevel8Clear", &GameControl::isLevel8Clear},
    {"GameControl.isLevel9Clear", &GameControl::isLevel9Clear},
};
} // namespace

} // namespace fistfall
