// The directors of levels 3 and 5 on small scenes: the opening freeze, borders
// and waves at their kill values (also when two deaths in one frame carry the
// counter past one), no win before the closing talk, one `End` however long the
// interaction pulse lasts, and the win already in the save file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/DirectorScene.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/PreferenceStore.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "story/Level3Script.h"
#include "story/Level5Script.h"

namespace {

using fistfall::GameControl;
using fistfall::KillKind;
using fistfall::Level3Script;
using fistfall::Level5Script;
using fistfall::PlayerController;
using fistfall::PreferenceStore;

constexpr int kPulseFrames = 18; // 0.3 s at 60 frames a second
constexpr int kEndFrames = 120;  // the 2 s before the win steps

class DirectorTest : public testing_support::DirectorScene {
  protected:
    void start(const std::string& scene) {
        freshStart("directors");
        loadTestScene("story/" + scene);
        frames(1);
    }
    std::string sentence() const { return at("Canvas/DialogueBox/Sentence").widget()->text; }
    // The saved table as a new process would read it from the file.
    void expectSaved(const std::string& key) {
        PreferenceStore::reset();
        EXPECT_TRUE(PreferenceStore::HasKey(key));
        EXPECT_TRUE(PreferenceStore::GetBool(key));
        EXPECT_EQ(PreferenceStore::GetInt("killcount"), GameControl::killCount);
    }
    bool saveFileExists() const { return std::filesystem::exists(dataFolder() / "Tallybook.txt"); }

    // Presses the interaction button and plays the pulse out, frame by frame:
    // the closing talk starts over in every tick of it, so its line never gets
    // past its first character; then the win menu shows 2 s after the press,
    // and no second `End` shows it again.
    void playClosingTalkAndWin(const std::string& firstLetter) {
        interact();
        for (int frame = 0; frame < kPulseFrames; ++frame) {
            frames(1);
            EXPECT_EQ(sentence(), firstLetter) << "pulse frame " << frame;
        }
        frames(3);
        EXPECT_GT(sentence().size(), 1u) << "after the pulse the talk runs on";
        EXPECT_FALSE(active("Canvas/WinMenu"));
        frames(kEndFrames - kPulseFrames - 6);
        EXPECT_FALSE(active("Canvas/WinMenu")) << "shown before 2 s were over";
        frames(4);
        ASSERT_TRUE(active("Canvas/WinMenu"));
        EXPECT_FALSE(active("Exclamation"));
        // A second `End`, started later in the pulse, would show it again.
        at("Canvas/WinMenu").setActive(false);
        frames(kEndFrames);
        EXPECT_FALSE(active("Canvas/WinMenu")) << "`End` ran twice";
    }
};

TEST_F(DirectorTest, LevelThreeFreezesThePlayerForTheOpeningTalkWithBareFists) {
    start("level3_director.json");
    EXPECT_TRUE(GameControl::isUnarmed);
    EXPECT_EQ(Level3Script::level3KillCount, 0);
    EXPECT_FALSE(PlayerController::stopMoving);
    EXPECT_TRUE(sentence().empty());
    frames(30); // 0.5 s
    EXPECT_TRUE(PlayerController::stopMoving);
    EXPECT_EQ(sentence(), "T");
    frames(118);
    EXPECT_TRUE(PlayerController::stopMoving);
    frames(3);
    EXPECT_FALSE(PlayerController::stopMoving);
}

TEST_F(DirectorTest, LevelThreeOpensEachBorderAtItsValueAndTheLastOneWinsNothingUntilTheTalk) {
    Level3Script::level3KillCount = 5; // a fresh director starts from nothing
    start("level3_director.json");
    EXPECT_EQ(Level3Script::level3KillCount, 0);
    const int values[] = {8, 14, 20, 24, 31, 36};
    int count = 0;
    for (int border = 0; border < 6; ++border) {
        kills(values[border] - 1 - count);
        count = values[border] - 1;
        frames(2);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(active("Border" + std::to_string(i + 1)), i >= border) << "at " << count;
        }
        kills(1);
        ++count;
        frames(1);
        EXPECT_FALSE(active("Border" + std::to_string(border + 1))) << "at " << count;
    }
    frames(600); // ten seconds at the last value, never interacting
    EXPECT_FALSE(active("Canvas/WinMenu"));
    EXPECT_TRUE(active("Exclamation"));
    EXPECT_FALSE(GameControl::isLevel3Clear);
    EXPECT_FALSE(saveFileExists());
}

TEST_F(DirectorTest, LevelThreeTalkBeforeTheLastKillWinsNothing) {
    start("level3_director.json");
    kills(35);
    frames(1);
    interact();
    frames(kPulseFrames + kEndFrames + 10);
    EXPECT_TRUE(active("Border6"));
    EXPECT_FALSE(active("Canvas/WinMenu"));
    EXPECT_FALSE(GameControl::isLevel3Clear);
}

TEST_F(DirectorTest, LevelThreeWinsOnceTheTalkAndItsSaveAreAlreadyOnDisk) {
    start("level3_director.json");
    GameControl::killCount = 40; // kills of earlier levels
    frames(200);
    kills(36);
    frames(1);
    playClosingTalkAndWin("Y");
    EXPECT_TRUE(GameControl::isLevel3Clear);
    EXPECT_EQ(GameControl::killCount, 76);
    expectSaved("level3clear");
}

TEST_F(DirectorTest, LevelThreeStepsPassedByDeathsInOneFrameStillRunAndTheLevelEnds) {
    start("level3_director.json");
    kills(9); // 0 to 9: past 8
    frames(1);
    EXPECT_FALSE(active("Border1"));
    EXPECT_TRUE(active("Border2"));
    kills(12); // 9 to 21: past 14 and 20
    frames(1);
    EXPECT_FALSE(active("Border2"));
    EXPECT_FALSE(active("Border3"));
    EXPECT_TRUE(active("Border4"));
    // A passed value's step runs in the tick that passed it, not ever after.
    at("Border3").setActive(true);
    frames(5);
    EXPECT_TRUE(active("Border3"));
    kills(15); // 21 to 36 in one frame: 24 and 31 passed, 36 reached
    frames(1);
    for (int i = 4; i <= 6; ++i) {
        EXPECT_FALSE(active("Border" + std::to_string(i))) << i;
    }
    interact();
    frames(kPulseFrames + kEndFrames + 5);
    EXPECT_TRUE(active("Canvas/WinMenu"));
    expectSaved("level3clear");
}

TEST_F(DirectorTest, LevelFiveSendsItsWavesAtTheirValuesAndTheCountThreeTalkOnce) {
    start("level5_director.json");
    EXPECT_FALSE(PlayerController::stopMoving) << "no opening freeze";
    frames(120);
    EXPECT_TRUE(sentence().empty()) << "no opening talk";
    struct Step {
        int value;
        const char* wave;
    };
    const Step steps[] = {{3, "Wave1"}, {8, "Wave2"}, {15, "Wave3"}, {22, "Wave4"}};
    int count = 0;
    for (const Step& step : steps) {
        kills(step.value - 1 - count);
        frames(1);
        EXPECT_FALSE(active(step.wave)) << "at " << step.value - 1;
        kills(1);
        count = step.value;
        frames(1);
        EXPECT_TRUE(active(step.wave)) << "at " << count;
    }
    EXPECT_FALSE(active("Interact"));
    // The count-3 talk ran once: it stood typed out long before the later waves.
    const auto* director = at("Director").getBehaviour<Level5Script>();
    EXPECT_TRUE(director->isTriggering1);
    EXPECT_EQ(director->phase, 0);
}

TEST_F(DirectorTest, LevelFiveCountThreeTalkStartsOnceWhileTheCounterStaysThere) {
    start("level5_director.json");
    kills(3);
    frames(1);
    EXPECT_EQ(sentence(), "S");
    frames(20);
    EXPECT_EQ(sentence(), std::string("Someone is hurt behind the nets.").substr(0, 21));
}

TEST_F(DirectorTest, LevelFiveCountsNeitherShootersNorThrowers) {
    start("level5_director.json");
    kills(3, KillKind::Ordinary);
    frames(1);
    EXPECT_EQ(Level5Script::level5KillCount, 0);
    EXPECT_FALSE(active("Wave1"));
    // Real deaths: a shooter and a thrower leave the level-5 counter alone, a melee enemy raises it.
    at("Shooter").getBehaviour<fistfall::EnemyShooter>()->isDead = true;
    at("Thrower").getBehaviour<fistfall::EnemyThrower>()->isDead = true;
    frames(2);
    EXPECT_EQ(GameControl::killCount, 5);
    EXPECT_EQ(Level3Script::level3KillCount, 5);
    EXPECT_EQ(Level5Script::level5KillCount, 0);
    at("Melee").getBehaviour<fistfall::EnemyBasic>()->isDead = true;
    frames(2);
    EXPECT_EQ(Level5Script::level5KillCount, 1);
}

TEST_F(DirectorTest, LevelFiveShowsTheTalkZoneAtTheLastValueAndWinsOnceAfterTheTalk) {
    start("level5_director.json");
    GameControl::killCount = 7;
    kills(28);
    frames(1);
    EXPECT_TRUE(active("Interact"));
    EXPECT_EQ(at("Director").getBehaviour<Level5Script>()->phase, 1);
    // The zone stays shown for as long as the player keeps away from it.
    at("Interact").setActive(false);
    frames(300);
    EXPECT_FALSE(active("Interact")) << "shown again";
    EXPECT_FALSE(active("Canvas/WinMenu"));
    EXPECT_FALSE(saveFileExists());
    playClosingTalkAndWin("C");
    EXPECT_TRUE(at("Director").getBehaviour<Level5Script>()->isTriggering2);
    EXPECT_TRUE(GameControl::isLevel5Clear);
    expectSaved("level5clear");
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 35);
}

TEST_F(DirectorTest, LevelFiveStepsPassedByDeathsInOneFrameRunOnceInOrderAndTheLevelEnds) {
    start("level5_director.json");
    kills(4); // past 3: the talk and the first wave
    frames(1);
    EXPECT_TRUE(active("Wave1"));
    EXPECT_EQ(sentence(), "S");
    kills(12); // 4 to 16: past 8 and 15
    frames(1);
    EXPECT_TRUE(active("Wave2"));
    EXPECT_TRUE(active("Wave3"));
    EXPECT_FALSE(active("Wave4"));
    // Passed, not standing: the wave is not sent again.
    at("Wave2").setActive(false);
    frames(5);
    EXPECT_FALSE(active("Wave2"));
    kills(13); // 16 to 29: past 22 and past the last value
    frames(1);
    EXPECT_TRUE(active("Wave4"));
    EXPECT_TRUE(active("Interact"));
    interact();
    frames(kPulseFrames + kEndFrames + 5);
    EXPECT_TRUE(active("Canvas/WinMenu"));
    expectSaved("level5clear");
}

} // namespace
