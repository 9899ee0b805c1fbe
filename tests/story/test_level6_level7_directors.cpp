// The directors of levels 6 and 7 on small scenes, counting on the level's kill
// counter: the opening talk without a freeze, each border (and in level 7 each
// wave) at its value, also when two deaths in one frame carry the counter past
// one, the talk zone shown once at the last value, nothing won before the talk,
// one `End` however long the interaction pulse lasts, and the win on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/DirectorScene.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/PreferenceStore.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "story/Level6Script.h"
#include "story/Level7Script.h"

namespace {

using fistfall::GameControl;
using fistfall::Level6Script;
using fistfall::Level7Script;
using fistfall::PreferenceStore;

constexpr int kPulseFrames = 18; // 0.3 s at 60 frames a second
constexpr int kEndFrames = 120;  // the 2 s before the win steps

// One kill value of a level and the scene objects its step switches.
struct Step {
    int value;
    const char* border; // opened
    const char* wave;   // sent in, or none
};

struct LevelCase {
    const char* scene;
    int level;
    int lastValue;
    std::vector<Step> steps;
    const char* closingFirstLetter;
};

void PrintTo(const LevelCase& level, std::ostream* out) {
    *out << "level " << level.level;
}

const LevelCase kLevel6{"level6_director.json",
                        6,
                        Level6Script::kLastValue,
                        {{3, "Border1", nullptr},
                         {13, "Border2", nullptr},
                         {22, "Border3", nullptr},
                         {31, "Border4", nullptr},
                         {41, "Border5", nullptr}},
                        "Y"};
const LevelCase kLevel7{"level7_director.json",
                        7,
                        Level7Script::kLastValue,
                        {{3, "Border1", "Wave1"},
                         {5, "Border2", "Wave2"},
                         {9, "Border3", "Wave3"},
                         {14, "Border4", "Wave4"},
                         {18, "Border5", "Wave5"},
                         {23, "Border6", nullptr}},
                        "V"};

class Level6And7Director : public testing_support::DirectorScene,
                           public ::testing::WithParamInterface<LevelCase> {
  protected:
    void start(const LevelCase& level) {
        freshStart("directors67");
        GameControl::levelKillCount = 9; // left over from the scene before
        loadTestScene(std::string("story/") + level.scene);
        frames(1);
    }
    std::string sentence() const { return at("Canvas/DialogueBox/Sentence").widget()->text; }
    bool saveFileExists() const { return std::filesystem::exists(dataFolder() / "Tallybook.txt"); }
    int phase() const {
        if (GetParam().level == 6) {
            return at("Director").getBehaviour<Level6Script>()->phase;
        }
        return at("Director").getBehaviour<Level7Script>()->phase;
    }
};

TEST_P(Level6And7Director, OpensWithItsTalkAfterHalfASecondWithoutAFreeze) {
    start(GetParam());
    EXPECT_EQ(GameControl::levelKillCount, 0) << "a fresh level counts from nothing";
    EXPECT_TRUE(sentence().empty());
    frames(28);
    EXPECT_TRUE(sentence().empty());
    frames(2);
    EXPECT_FALSE(sentence().empty());
    EXPECT_FALSE(fistfall::PlayerController::stopMoving);
    frames(150);
    EXPECT_FALSE(fistfall::PlayerController::stopMoving);
}

TEST_P(Level6And7Director, EachStepRunsAtItsValueAndNotBefore) {
    const LevelCase& level = GetParam();
    start(level);
    int count = 0;
    for (std::size_t step = 0; step < level.steps.size(); ++step) {
        const Step& s = level.steps[step];
        kills(s.value - 1 - count);
        count = s.value - 1;
        frames(2);
        for (std::size_t later = step; later < level.steps.size(); ++later) {
            EXPECT_TRUE(active(level.steps[later].border)) << level.steps[later].border << " at " << count;
            if (level.steps[later].wave) {
                EXPECT_FALSE(active(level.steps[later].wave)) << level.steps[later].wave << " at " << count;
            }
        }
        kills(1);
        ++count;
        frames(1);
        EXPECT_FALSE(active(s.border)) << "at " << count;
        if (s.wave) {
            EXPECT_TRUE(active(s.wave)) << "at " << count;
        }
        if (step + 1 < level.steps.size()) {
            EXPECT_TRUE(active(level.steps[step + 1].border)) << "at " << count;
        }
    }
    EXPECT_FALSE(GameControl::isLevel6Clear || GameControl::isLevel7Clear);
}

TEST_P(Level6And7Director, ShowsTheTalkZoneOnceAtTheLastValueAndWinsNothingUntilTheTalk) {
    const LevelCase& level = GetParam();
    start(level);
    kills(level.lastValue - 1);
    frames(1);
    interact(); // a talk one kill early
    frames(kPulseFrames + kEndFrames + 10);
    EXPECT_FALSE(active("Interact"));
    EXPECT_FALSE(active("Canvas/WinMenu"));
    EXPECT_EQ(phase(), 0);
    kills(1);
    frames(1);
    EXPECT_TRUE(active("Interact"));
    EXPECT_EQ(phase(), 1);
    // The zone hides itself once used; the director does not show it again.
    at("Interact").setActive(false);
    frames(600);
    EXPECT_FALSE(active("Interact")) << "shown again";
    EXPECT_FALSE(active("Canvas/WinMenu"));
    EXPECT_TRUE(active("Exclamation"));
    EXPECT_FALSE(GameControl::levelClear(level.level));
    EXPECT_FALSE(saveFileExists());
}

TEST_P(Level6And7Director, TalkingWinsTwoSecondsLaterOnceWithTheWinOnDisk) {
    const LevelCase& level = GetParam();
    start(level);
    GameControl::killCount = 40; // kills of earlier levels
    kills(level.lastValue);
    frames(1);
    interact();
    // The closing talk starts over in every tick of the pulse.
    for (int frame = 0; frame < kPulseFrames; ++frame) {
        frames(1);
        EXPECT_EQ(sentence(), level.closingFirstLetter) << "pulse frame " << frame;
    }
    frames(3);
    EXPECT_GT(sentence().size(), 1u) << "after the pulse the talk runs on";
    frames(kEndFrames - kPulseFrames - 6);
    EXPECT_FALSE(active("Canvas/WinMenu")) << "shown before 2 s were over";
    EXPECT_FALSE(saveFileExists());
    frames(4);
    ASSERT_TRUE(active("Canvas/WinMenu"));
    EXPECT_FALSE(active("Exclamation"));
    EXPECT_TRUE(GameControl::levelClear(level.level));
    // A second `End`, started later in the pulse, would show it again.
    at("Canvas/WinMenu").setActive(false);
    frames(kEndFrames);
    EXPECT_FALSE(active("Canvas/WinMenu")) << "`End` ran twice";

    // The saved table as a new process would read it from the file.
    PreferenceStore::reset();
    const std::string key = "level" + std::to_string(level.level) + "clear";
    EXPECT_TRUE(PreferenceStore::HasKey(key));
    EXPECT_TRUE(PreferenceStore::GetBool(key));
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 40 + level.lastValue);
    const std::string other = level.level == 6 ? "level7clear" : "level6clear";
    EXPECT_FALSE(PreferenceStore::HasKey(other));
}

TEST_P(Level6And7Director, StepsPassedByDeathsInOneFrameStillRunAndTheLevelEnds) {
    const LevelCase& level = GetParam();
    start(level);
    // Two deaths in one frame over every value: each step runs in the tick that passed it.
    int count = 0;
    for (const Step& s : level.steps) {
        if (s.value == level.lastValue) {
            break;
        }
        kills(s.value + 1 - count);
        count = s.value + 1;
        frames(1);
        EXPECT_FALSE(active(s.border)) << "passed " << s.value;
        if (s.wave) {
            EXPECT_TRUE(active(s.wave)) << "passed " << s.value;
            // Passed, not standing: the wave is not sent again.
            at(s.wave).setActive(false);
            frames(3);
            EXPECT_FALSE(active(s.wave)) << "sent again after " << s.value;
        }
    }
    kills(level.lastValue + 1 - count); // one past the last value
    frames(1);
    EXPECT_TRUE(active("Interact"));
    interact();
    frames(kPulseFrames + kEndFrames + 5);
    EXPECT_TRUE(active("Canvas/WinMenu"));
    EXPECT_TRUE(GameControl::levelClear(level.level));
}

INSTANTIATE_TEST_SUITE_P(Levels, Level6And7Director, ::testing::Values(kLevel6, kLevel7),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

} // namespace
