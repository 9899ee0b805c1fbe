// Saved progress flowing into the game state, and the interaction pulse.
#include <gtest/gtest.h>

#include <fstream>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/PreferenceStore.h"

using namespace platform;
using fistfall::GameControl;
using fistfall::PreferenceStore;

namespace {

// Reuses the scene set-up of SceneTest and adds a hand-written save file. A test calls writeSave
// first, then startScene, because progress is copied from the store when the scene starts.
class GameControlTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        freshStart("gamecontrol");
        folder = dataFolder();
    }
    void TearDown() override {
        // Drops the store's in-memory table, so values set by one test can't be read by the next.
        PreferenceStore::reset();
        SceneTest::TearDown();
    }
    void startScene() {
        world.loadSceneFileNow(world.assetsDir() + "/scenes/demo.json");
        world.runFrame(testing_support::kFrame);
    }
    // The unnamed stream closes at the end of its statement, so the text is on disk before reset
    // makes the store forget what it held.
    void writeSave(const std::string& text) {
        std::ofstream(folder / "Tallybook.txt", std::ios::binary) << text;
        PreferenceStore::reset();
    }

    std::filesystem::path folder;
    // Bound while the fixture is constructed, which is before SetUp runs.
    World& world = currentWorld();
};

TEST_F(GameControlTest, FirstStartWithoutASaveFileKeepsTheStartValues) {
    startScene();
    for (int level = 1; level <= 9; ++level) {
        EXPECT_FALSE(GameControl::levelClear(level)) << level;
    }
    EXPECT_EQ(GameControl::killCount, 0);
}

// levelClear hands back a reference, so a write to a level outside 1 to 9 still needs somewhere to
// go. Level 10 is set to true here and must read false afterwards, with none of the nine flags
// touched.
TEST_F(GameControlTest, LevelClearIsBoundedToTheNineSavedLevels) {
    struct Case {
        int level;
        bool* flag; // the static it reaches, or none
    };
    const Case cases[] = {{0, nullptr},
                          {1, &GameControl::isLevel1Clear},
                          {9, &GameControl::isLevel9Clear},
                          {10, nullptr},
                          {-1, nullptr},
                          {1 << 20, nullptr}};
    for (const Case& c : cases) {
        // Without this, the flag set by the previous case would still be up and the count of set
        // flags would be 2.
        StaticRegistry::instance().restoreStartValues();
        GameControl::levelClear(c.level) = true;
        EXPECT_EQ(GameControl::levelClear(c.level), c.flag != nullptr) << "level " << c.level;
        if (c.flag) {
            EXPECT_TRUE(*c.flag) << "level " << c.level;
        }
        const bool* const all[] = {
            &GameControl::isLevel1Clear, &GameControl::isLevel2Clear, &GameControl::isLevel3Clear,
            &GameControl::isLevel4Clear, &GameControl::isLevel5Clear, &GameControl::isLevel6Clear,
            &GameControl::isLevel7Clear, &GameControl::isLevel8Clear, &GameControl::isLevel9Clear};
        int set = 0;
        for (const bool* flag : all) {
            set += *flag ? 1 : 0;
        }
        EXPECT_EQ(set, c.flag ? 1 : 0) << "level " << c.level << " wrote no other flag";
    }
}

TEST_F(GameControlTest, SceneStartCopiesSavedProgressAndLeavesMissingKeysAlone) {
    writeSave("level3clear : True : System.Boolean ; killcount : 57 : System.Int32\r\n");
    GameControl::isLevel1Clear = true; // not in the file: must stay
    startScene();
    EXPECT_TRUE(GameControl::isLevel1Clear);
    EXPECT_TRUE(GameControl::isLevel3Clear);
    EXPECT_FALSE(GameControl::isLevel2Clear);
    EXPECT_EQ(GameControl::killCount, 57);
}

TEST_F(GameControlTest, RestartingASceneReplacesUnsavedKillsWithTheSavedCount) {
    writeSave("killcount : 10 : System.Int32");
    startScene();
    // The count stands at 14 in memory only. The store still holds 10, and the second start copies
    // that over it.
    GameControl::killCount += 4; // kills in a level that was then lost
    startScene();
    EXPECT_EQ(GameControl::killCount, 10);
}

// The checks bound the pulse length: still up 12 frames after a press, down again by 18. A first
// pulse left running would end between the presses' checks and clear the flag early.
TEST_F(GameControlTest, InteractRaisesAPulseAndASecondPressRestartsIt) {
    startScene();
    auto* control = world.find("GameControl")->getBehaviour<GameControl>();
    control->Interact();
    EXPECT_TRUE(GameControl::isInteracting);
    testing_support::runFrames(world, 12); // 0.2 s
    control->Interact();
    testing_support::runFrames(world, 12); // 0.4 s after the first press
    EXPECT_TRUE(GameControl::isInteracting) << "the first pulse was stopped";
    testing_support::runFrames(world, 6); // 0.3 s after the second press
    EXPECT_FALSE(GameControl::isInteracting);
}

TEST_F(GameControlTest, QuittingFlushesTheStore) {
    startScene();
    PreferenceStore::SetInt("killcount", 3);
    // No Flush is called here, so the text read below can only come from quitting.
    world.quit();
    std::ifstream in(folder / "Tallybook.txt");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "killcount : 3 : System.Int32");
}

TEST(KillTally, RaisesTheLifetimeAndLevelCountsOnce) {
    // This test has no fixture, so it puts the static counters back to their start values itself.
    StaticRegistry::instance().restoreStartValues();
    fistfall::countKill(fistfall::KillKind::OrdinaryLevel5);
    EXPECT_EQ(GameControl::killCount, 1);
    EXPECT_EQ(GameControl::levelKillCount, 1);
}

} // namespace
