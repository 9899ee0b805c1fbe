// Both boss level directors, which are alike: the held opening conversation, the
// boss woken at 6.5 s, the closing conversation and the recorded win after the
// boss's death, and a fresh counter for every attempt.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BossFixture.h"
#include "bosses/BossLevel1.h"
#include "bosses/BossLevel2.h"
#include "bosses/BossLevelScript.h"
#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "player/PlayerController.h"

using namespace platform;
using boss_testing::BossTest;
using boss_testing::kFramesPerSecond;
using fistfall::GameControl;
using fistfall::PlayerController;
using fistfall::PreferenceStore;

namespace {

// Runs the same checks over both boss levels from one table, then lets a real hit end the first of
// them. A row ties an arena to its kill counter, cleared flag and save key, with functions that
// find the boss and the director's state in the loaded scene. Most tests step the world to a
// chosen moment and, in place of a fight, raise the counter by hand, which the director answers.
// Counter and flag are reached by plain pointers and outlive a world, so a test begins from a
// fresh start.
struct Level {
    const char* what;
    const char* arena;
    int* killCount;
    bool* clear;
    const char* key;
    std::function<Behaviour*(GameObject&)> bossOf;
    std::function<bool(GameObject&)> isCoroEnd;
};

// The lookups are functions because the objects exist only once an arena is loaded. Bosses are
// handed back as plain Behaviour, which is enough to ask whether they are enabled.
const std::vector<Level> kLevels{
    {"level 4", "bosses/first_director.json", &fistfall::BossLevel1Script::boss1KillCount,
     &GameControl::isLevel4Clear, "level4clear",
     [](GameObject& o) { return o.getBehaviour<fistfall::BossLevel1>(); },
     [](GameObject& o) { return o.getBehaviour<fistfall::BossLevel1Script>()->isCoroEnd; }},
    {"level 8", "bosses/second_director.json", &fistfall::BossLevel2Script::boss2KillCount,
     &GameControl::isLevel8Clear, "level8clear",
     [](GameObject& o) { return o.getBehaviour<fistfall::BossLevel2>(); },
     [](GameObject& o) { return o.getBehaviour<fistfall::BossLevel2Script>()->isCoroEnd; }},
};

std::string speaker(const BossTest& t) {
    return t.object("DialogueBox/Box/Name").widget()->text;
}

TEST_F(BossTest, ABossLevelHoldsThePlayerThroughTheOpeningAndWakesTheBossAt6Point5Seconds) {
    for (const Level& level : kLevels) {
        start(level.arena);
        Behaviour& boss = *level.bossOf(object("Boss"));
        // The waits bracket the two changes from both sides: 0.4 s and 0.6 s around the hold at
        // half a second, then 6.4 s and 6.6 s around the waking at 6.5 s.
        seconds(0.4f);
        EXPECT_FALSE(PlayerController::stopMoving) << level.what << ": free for the first half second";
        EXPECT_EQ(speaker(*this), "") << level.what;
        seconds(0.2f);
        EXPECT_TRUE(PlayerController::stopMoving) << level.what;
        EXPECT_EQ(speaker(*this), "Opener") << level.what;
        seconds(5.8f);
        EXPECT_TRUE(PlayerController::stopMoving) << level.what;
        EXPECT_FALSE(boss.enabled()) << level.what << ": asleep until 6.5 s";
        seconds(0.2f);
        EXPECT_FALSE(PlayerController::stopMoving) << level.what;
        EXPECT_TRUE(boss.enabled()) << level.what;
    }
}

TEST_F(BossTest, AfterTheBossDiesTheLevelIsRecordedAsClearedAndTheWinMenuShownOnce) {
    for (const Level& level : kLevels) {
        start(level.arena);
        // A nonzero tally on disk and in memory, so that a director overwriting it or counting the
        // boss into it would show.
        PreferenceStore::SetInt("killcount", 57);
        PreferenceStore::Flush();
        GameControl::killCount = 57;
        seconds(7.0f);
        ++*level.killCount;
        frames(1);
        EXPECT_TRUE(level.isCoroEnd(object("Director"))) << level.what;
        EXPECT_EQ(speaker(*this), "Closer") << level.what;
        EXPECT_FALSE(*level.clear) << level.what << ": not before 2 s";
        EXPECT_FALSE(object("Canvas/WinMenu").activeSelf()) << level.what;
        // Blanked so that a second run of the closing conversation would put the name back and be
        // noticed.
        object("DialogueBox/Box/Name").widget()->text.clear();
        seconds(2.1f);
        EXPECT_TRUE(*level.clear) << level.what;
        EXPECT_TRUE(object("Canvas/WinMenu").activeSelf()) << level.what;
        EXPECT_EQ(speaker(*this), "") << level.what << ": the closing conversation plays once";
        // What the file holds, as a new process reads it.
        PreferenceStore::reset();
        EXPECT_TRUE(PreferenceStore::GetBool(level.key)) << level.what;
        EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57)
            << level.what << ": the boss level leaves it alone";
        EXPECT_TRUE(std::filesystem::exists(PreferenceStore::savePath())) << level.what;
    }
}

TEST_F(BossTest, RestartingABossLevelResetsItsCounterSoAnEarlierKillDoesNotEndIt) {
    for (const Level& level : kLevels) {
        // Done in separate steps instead of through start(), because the old count has to be set
        // between the fresh start and the new world.
        freshStart("bosses");
        *level.killCount = 1; // the boss of an earlier attempt
        newWorld();
        loadTestScene(level.arena);
        // Ten seconds outlast the 6.5 s opening plus the 2 s before a win is recorded, so a stale
        // count would have ended the level by now.
        seconds(10.0f);
        EXPECT_EQ(*level.killCount, 0) << level.what;
        EXPECT_FALSE(level.isCoroEnd(object("Director"))) << level.what;
        EXPECT_FALSE(*level.clear) << level.what;
        EXPECT_FALSE(object("Canvas/WinMenu").activeSelf()) << level.what;
    }
}

TEST_F(BossTest, TheFirstBossKilledByThePlayersHitsEndsItsLevel) {
    start("bosses/first_director.json");
    seconds(7.0f);
    auto& boss = *object("Boss").getBehaviour<fistfall::BossLevel1>();
    // One pistol bullet takes 2 from an unstunned boss, so this hit brings it to exactly 0. The
    // boss itself then raises the counter that the other tests raise by hand.
    boss.health = 2.0f;
    volume("PlayerPistolBullet", boss.transform().position() + Vec3(0.0f, 1.3f, 0.0f), Vec3(0.5f));
    seconds(2.5f);
    EXPECT_TRUE(boss.isDead);
    EXPECT_TRUE(GameControl::isLevel4Clear);
    EXPECT_TRUE(object("Canvas/WinMenu").activeSelf());
}

} // namespace
