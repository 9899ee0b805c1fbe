// The kill tally: which counters a death raises, and that none of them wraps round.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "../platform/TestSupport.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/PreferenceStore.h"
#include "story/Level1Script.h"
#include "story/Level2Script.h"
#include "story/Level3Script.h"
#include "story/Level5Script.h"

using fistfall::GameControl;
using fistfall::KillKind;
using fistfall::PreferenceStore;

namespace {

// Holds addresses, not values, so a test can fill one counter and then check all six by index; an
// OrdinaryLevel5 kill raises every one of them.
int* const kCounters[] = {&GameControl::killCount,
                          &GameControl::levelKillCount,
                          &fistfall::Level1Script::level1KillCount,
                          &fistfall::Level2Script::level2KillCount,
                          &fistfall::Level3Script::level3KillCount,
                          &fistfall::Level5Script::level5KillCount};
// Must keep the order of kCounters, since one index picks both the counter and its name in failure
// messages.
const char* const kNames[] = {"killCount", "levelKillCount", "level1", "level2", "level3", "level5"};

TEST(KillTally, EachCounterStopsAtTheLargestIntWhileTheOthersGoOn) {
    for (std::size_t full = 0; full < std::size(kCounters); ++full) {
        // From INT_MAX - 1 the first kill reaches the limit and the second must hold it; from
        // INT_MAX both must hold. The other five go from 0 to 2 meanwhile.
        for (const int start : {INT_MAX - 1, INT_MAX}) {
            // Has to come before the fill, which it would otherwise undo.
            platform::StaticRegistry::instance().restoreStartValues();
            *kCounters[full] = start;
            fistfall::countKill(KillKind::OrdinaryLevel5);
            fistfall::countKill(KillKind::OrdinaryLevel5);
            for (std::size_t i = 0; i < std::size(kCounters); ++i) {
                EXPECT_EQ(*kCounters[i], i == full ? INT_MAX : 2)
                    << kNames[full] << " from " << start << ": " << kNames[i];
            }
        }
    }
}

TEST(KillTally, RangedKindsLeaveLevelFiveAlone) {
    platform::StaticRegistry::instance().restoreStartValues();
    fistfall::countKill(KillKind::Ordinary);
    EXPECT_EQ(GameControl::killCount, 1);
    EXPECT_EQ(fistfall::Level3Script::level3KillCount, 1);
    EXPECT_EQ(fistfall::Level5Script::level5KillCount, 0);
}

TEST(KillTally, ASavedCountAtTheLargestIntSurvivesOneMoreKillAndAReload) {
    platform::StaticRegistry::instance().restoreStartValues();
    const auto folder = testing_support::freshFolder("kill-tally");
    // The temporary stream closes at the end of this statement, so the whole line is on disk
    // before the store reads it.
    std::ofstream(folder / "Tallybook.txt", std::ios::binary) << "killcount : 2147483647 : System.Int32";
    PreferenceStore::setDataFolder(folder.string());
    PreferenceStore::reset();
    {
        platform::World world;
        world.loadSceneFileNow(world.assetsDir() + "/scenes/demo.json");
        world.runFrame(testing_support::kFrame);
        // Shows that the saved count reached the game; starting from 0, the next kill would never
        // touch the limit.
        ASSERT_EQ(GameControl::killCount, INT_MAX);
        fistfall::countKill(KillKind::OrdinaryLevel5);
        EXPECT_EQ(GameControl::killCount, INT_MAX);
        // As a director stores it at a level's end.
        PreferenceStore::SetInt("killcount", GameControl::killCount);
        PreferenceStore::Flush();
    }
    // Drops the table in memory, so the value checked below has to come from the flushed file.
    PreferenceStore::reset();
    GameControl::killCount = 0;
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), INT_MAX);
    PreferenceStore::reset();
}

} // namespace
