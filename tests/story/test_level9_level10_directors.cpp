// The directors of levels 9 and 10 on small scenes. Level 9: the ferry starts
// once when the player stands on it, keeps its timetable, sends its waves, and
// the last kill (or the A key, at any time) runs the closing ride to the win.
// Level 10: the escorted character leaves its follower for its way to safety at
// the first talk of the level, whatever the count, and the win is level 7's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "../platform/TestSupport.h"
#include "../support/DirectorScene.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/PreferenceStore.h"
#include "platform/World.h"
#include "story/Level10Script.h"
#include "story/Level9Script.h"
#include "world/NPCFollowTarget.h"
#include "world/NPCMovesAToB.h"

namespace {

using fistfall::GameControl;
using fistfall::Level10Script;
using fistfall::Level9Script;
using fistfall::PreferenceStore;
using platform::Vec3;

constexpr int kPulseFrames = 18; // 0.3 s at 60 frames a second

class RideAndEscortTest : public testing_support::DirectorScene {
  protected:
    void start(const std::string& scene) {
        freshStart("ride-escort");
        loadTestScene("story/" + scene);
        frames(1);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    char firstLetter() const {
        const std::string& text = at("Canvas/DialogueBox/Sentence").widget()->text;
        return text.empty() ? '\0' : text.front();
    }
    std::filesystem::path saveFile() const { return dataFolder() / "Tallybook.txt"; }
    // The saved table as a new process would read it from the file.
    void expectSaved(const std::string& key) {
        PreferenceStore::reset();
        EXPECT_TRUE(PreferenceStore::HasKey(key));
        EXPECT_TRUE(PreferenceStore::GetBool(key));
        EXPECT_EQ(PreferenceStore::GetInt("killcount"), GameControl::killCount);
    }

    // Level 9.
    Level9Script& ferry() const { return *at("Ferry").getBehaviour<Level9Script>(); }
    Vec3 ferryAt() const { return at("Ferry").transform().position(); }
    // Puts the player on the deck and runs frames until the ferry notices; then
    // back to the pad, so the ferry sails without anyone aboard.
    void stepAboard() {
        at("Player").transform().setPosition(ferryAt() + Vec3(2.0f, 0.52f, 0.0f));
        for (int frame = 0; frame < 10 && ferry().phase == 0; ++frame) {
            frames(1);
        }
        ASSERT_EQ(ferry().phase, 1);
        at("Player").transform().setPosition(Vec3(0.0f, 0.02f, -40.0f));
    }
    // How far the ferry went from `from`, measured along its own right axis.
    float travelled(Vec3 from) const { return glm::dot(ferryAt() - from, at("Ferry").transform().right()); }

    // Level 10.
    bool following() const { return at("Hanne").getBehaviour<fistfall::NPCFollowTarget>()->enabled(); }
    bool headingOff() const { return at("Hanne").getBehaviour<fistfall::NPCMovesAToB>()->enabled(); }
};

TEST_F(RideAndEscortTest, Level9TalksAtOnceAndStartsTheRideOnceWhenThePlayerStandsOnIt) {
    GameControl::levelKillCount = 7; // a fresh director starts from nothing
    start("level9_director.json");
    EXPECT_EQ(GameControl::levelKillCount, 0);
    EXPECT_EQ(firstLetter(), 'A') << "the opening talk comes in the creation step";
    const Vec3 moored = ferryAt();
    seconds(3.0); // a crate rests on the deck the whole time: only the player starts the ride
    EXPECT_EQ(ferry().phase, 0);
    EXPECT_EQ(firstLetter(), 'A');
    stepAboard();
    EXPECT_EQ(firstLetter(), 'B');
    seconds(1.0);
    // Aboard again before it sails, and again on the way: neither starts a second ride.
    at("Player").transform().setPosition(ferryAt() + Vec3(-2.0f, 0.52f, 0.0f));
    seconds(0.5);
    at("Player").transform().setPosition(Vec3(0.0f, 0.02f, -40.0f));
    seconds(10.0);
    at("Player").transform().setPosition(ferryAt() + Vec3(0.0f, 0.52f, 0.0f));
    seconds(0.2);
    at("Player").transform().setPosition(Vec3(0.0f, 0.02f, -40.0f));
    EXPECT_EQ(firstLetter(), 'B') << "the boarding talk once";
    seconds(40.0);
    EXPECT_EQ(ferry().phase, 1);
    EXPECT_NEAR(travelled(moored), 168.0f, 0.6f);
    EXPECT_NEAR(glm::length(ferryAt() - moored), 168.0f, 0.6f) << "along its right axis only";
    // Standing on it after the ride starts nothing either.
    EXPECT_EQ(firstLetter(), 'M');
    at("Player").transform().setPosition(ferryAt() + Vec3(0.0f, 0.52f, 0.0f));
    seconds(6.0);
    EXPECT_EQ(ferry().moveSpeed, 0.0f);
    EXPECT_EQ(firstLetter(), 'M');
    EXPECT_NEAR(travelled(moored), 168.0f, 0.6f);
}

TEST_F(RideAndEscortTest, Level9RideKeepsItsTimetable) {
    start("level9_director.json");
    const Vec3 moored = ferryAt();
    stepAboard();
    // Seconds after the player stepped aboard.
    struct Row {
        double time;
        float speed;
        bool wave1;
        char talk;
    };
    const std::vector<Row> rows{
        {4.9, 0.0f, false, 'B'},  {5.1, 12.0f, false, 'B'}, {18.9, 12.0f, false, 'B'},
        {19.1, 0.0f, false, 'C'}, {23.9, 0.0f, false, 'C'}, {24.1, 0.0f, true, 'C'},
        {28.9, 0.0f, true, 'C'},  {29.1, 0.0f, true, 'M'},
    };
    double now = 0.0;
    for (const Row& row : rows) {
        seconds(row.time - now);
        now = row.time;
        SCOPED_TRACE(std::to_string(row.time) + " s after stepping aboard");
        EXPECT_EQ(ferry().moveSpeed, row.speed);
        EXPECT_EQ(active("Wave1"), row.wave1);
        EXPECT_EQ(firstLetter(), row.talk);
        if (row.time < 5.0) {
            EXPECT_NEAR(travelled(moored), 0.0f, 1e-4f);
        }
    }
    EXPECT_NEAR(travelled(moored), 168.0f, 0.6f);
    for (const char* wave : {"Wave2", "Wave3", "Wave4"}) {
        EXPECT_FALSE(active(wave)) << wave << " before any kill";
    }
}

TEST_F(RideAndEscortTest, Level9SendsItsWavesAtTheirValuesAlsoWhenDeathsInOneFramePassThem) {
    struct Case {
        std::vector<int> killsPerFrame;
        std::vector<bool> wavesAfter; // Wave2, Wave3, Wave4 after the last frame
    };
    const std::vector<Case> cases{
        {{2}, {false, false, false}}, {{3}, {true, false, false}},   {{7}, {true, false, false}},
        {{8}, {true, true, false}},   {{4, 5}, {true, true, false}}, // 4, then 9: past 8
        {{17}, {true, true, false}},  {{10, 9}, {true, true, true}}, // 10, then 19: past 18
    };
    for (const Case& c : cases) {
        start("level9_director.json");
        int total = 0;
        for (int count : c.killsPerFrame) {
            kills(count);
            total += count;
            frames(1);
        }
        SCOPED_TRACE("at " + std::to_string(total) + " kills");
        EXPECT_EQ(active("Wave2"), c.wavesAfter[0]);
        EXPECT_EQ(active("Wave3"), c.wavesAfter[1]);
        EXPECT_EQ(active("Wave4"), c.wavesAfter[2]);
    }
}

TEST_F(RideAndEscortTest, Level9LastKillPlaysTheClosingTalkStoresTheWinAndRidesOnToTheWinMenu) {
    start("level9_director.json");
    GameControl::killCount = 90; // kills of earlier levels
    stepAboard();
    seconds(30.0);
    const Vec3 stopped = ferryAt();
    kills(23);
    frames(1);
    EXPECT_EQ(ferry().phase, 1);
    kills(1);
    frames(1);
    EXPECT_EQ(ferry().phase, 3);
    EXPECT_EQ(firstLetter(), 'L');
    seconds(1.9);
    EXPECT_FALSE(std::filesystem::exists(saveFile())) << "stored before 2 s were over";
    EXPECT_EQ(ferry().moveSpeed, 0.0f);
    seconds(0.2);
    EXPECT_TRUE(GameControl::isLevel9Clear);
    expectSaved("level9clear");
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 114);
    EXPECT_EQ(ferry().moveSpeed, 26.0f);
    seconds(7.8);
    EXPECT_FALSE(active("Canvas/WinMenu"));
    EXPECT_EQ(firstLetter(), 'L');
    seconds(0.2);
    EXPECT_TRUE(active("Canvas/WinMenu"));
    EXPECT_EQ(firstLetter(), 'H');
    EXPECT_EQ(ferry().moveSpeed, 0.0f);
    EXPECT_NEAR(travelled(stopped), 208.0f, 0.6f);
    seconds(5.0);
    EXPECT_NEAR(travelled(stopped), 208.0f, 0.6f) << "it stays at its landing";
    EXPECT_EQ(ferry().phase, 3);
}

TEST_F(RideAndEscortTest, Level9LastKillBeforeThePlayerBoardedEndsNothing) {
    start("level9_director.json");
    kills(24);
    seconds(12.0);
    EXPECT_EQ(ferry().phase, 0);
    EXPECT_FALSE(active("Canvas/WinMenu"));
    EXPECT_FALSE(std::filesystem::exists(saveFile()));
}

// The A key is a shortcut to the end: no closing talk, no change of phase, and
// every press starts an end of its own that repeats the same writes.
TEST_F(RideAndEscortTest, Level9AKeyEndsTheLevelAtAnyTimeAndRepeatedPressesDoNoHarm) {
    start("level9_director.json");
    GameControl::killCount = 12;
    const Vec3 moored = ferryAt();
    seconds(1.0);
    currentWorld().input().pressKey("a");
    frames(1);
    seconds(1.0);
    currentWorld().input().pressKey("a"); // a second end, one second behind the first
    frames(1);
    EXPECT_EQ(ferry().phase, 0);
    EXPECT_EQ(firstLetter(), 'A') << "no closing talk for the shortcut";
    seconds(1.1);
    EXPECT_TRUE(GameControl::isLevel9Clear);
    expectSaved("level9clear");
    EXPECT_EQ(ferry().moveSpeed, 26.0f);
    // The second end writes the same again, a second later.
    std::filesystem::remove(saveFile());
    GameControl::killCount = 13;
    seconds(1.0);
    ASSERT_TRUE(std::filesystem::exists(saveFile())) << "the second end stores again";
    expectSaved("level9clear");
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 13);
    seconds(7.0); // the first end is over: win menu, speed 0; the second still rides on
    EXPECT_TRUE(active("Canvas/WinMenu"));
    EXPECT_EQ(firstLetter(), 'H');
    EXPECT_EQ(ferry().moveSpeed, 0.0f);
    seconds(2.0);
    EXPECT_TRUE(active("Canvas/WinMenu"));
    EXPECT_EQ(ferry().moveSpeed, 0.0f);
    EXPECT_EQ(ferry().phase, 0);
    // 8 s at 26 of the first end; the second's speed matched it and stopped with it.
    EXPECT_NEAR(travelled(moored), 208.0f, 0.6f);
    // Stepping aboard afterwards is the phase-0 start it always was.
    at("Player").transform().setPosition(ferryAt() + Vec3(0.0f, 0.52f, 0.0f));
    seconds(0.2);
    EXPECT_EQ(ferry().phase, 1);
}

TEST_F(RideAndEscortTest, Level10FirstTalkAtAnyCountSendsTheCharacterOffForGood) {
    for (const int count : {0, 7, 22, 23}) {
        SCOPED_TRACE("first talk at " + std::to_string(count) + " kills");
        start("level10_director.json");
        kills(count);
        seconds(1.0);
        EXPECT_TRUE(following());
        EXPECT_FALSE(headingOff());
        const Vec3 before = at("Hanne").transform().position();
        EXPECT_GT(before.x, 0.5f) << "it follows the player";
        interact();
        frames(1);
        EXPECT_FALSE(following());
        EXPECT_TRUE(headingOff());
        EXPECT_EQ(at("Director").getBehaviour<Level10Script>()->phase, 1);
        seconds(1.0);
        const Vec3 boat(0.0f, 0.0f, 20.0f);
        EXPECT_LT(glm::distance(at("Hanne").transform().position(), boat), glm::distance(before, boat) - 3.0f)
            << "it runs to its destination";
        // Later talks leave it on its way.
        seconds(1.0);
        interact();
        frames(kPulseFrames + 2);
        EXPECT_FALSE(following());
        EXPECT_TRUE(headingOff());
        seconds(2.5);
        EXPECT_EQ(active("Canvas/WinMenu"), count == 23) << "the last value and a talk win";
        EXPECT_EQ(GameControl::isLevel7Clear, count == 23);
    }
}

TEST_F(RideAndEscortTest, Level10OpensBordersAndSendsWavesAtTheirValues) {
    start("level10_director.json");
    EXPECT_EQ(firstLetter(), '\0');
    seconds(0.6);
    EXPECT_EQ(firstLetter(), 'K') << "the opening talk after 0.5 s";
    struct Step {
        int value;
        const char* border;
        const char* wave; // none for the last value
    };
    const std::vector<Step> steps{
        {5, "Border2", "Wave2"},  {9, "Border3", "Wave3"},  {14, "Border4", "Wave4"},
        {18, "Border5", "Wave5"}, {23, "Border6", nullptr},
    };
    int count = 0;
    for (const Step& step : steps) {
        kills(step.value - 1 - count);
        frames(1);
        SCOPED_TRACE(step.border);
        EXPECT_TRUE(active(step.border));
        if (step.wave) {
            EXPECT_FALSE(active(step.wave));
        }
        EXPECT_FALSE(active("Interact"));
        kills(1);
        count = step.value;
        frames(1);
        EXPECT_FALSE(active(step.border));
        if (step.wave) {
            EXPECT_TRUE(active(step.wave));
        }
    }
    EXPECT_TRUE(active("Interact"));
    // Shown again in every tick until the closing talk has happened.
    at("Interact").setActive(false);
    frames(1);
    EXPECT_TRUE(active("Interact"));
}

TEST_F(RideAndEscortTest, Level10StepsPassedByDeathsInOneFrameStillRunAndTheLevelEnds) {
    start("level10_director.json");
    kills(6); // 0 to 6: past 5
    frames(1);
    EXPECT_FALSE(active("Border2"));
    EXPECT_TRUE(active("Wave2"));
    EXPECT_TRUE(active("Border3"));
    kills(13); // 6 to 19: past 9, 14 and 18
    frames(1);
    for (const char* border : {"Border3", "Border4", "Border5"}) {
        EXPECT_FALSE(active(border)) << border;
    }
    for (const char* wave : {"Wave3", "Wave4", "Wave5"}) {
        EXPECT_TRUE(active(wave)) << wave;
    }
    kills(5); // 19 to 24: past the last value
    frames(1);
    EXPECT_FALSE(active("Border6"));
    EXPECT_TRUE(active("Interact"));
    interact();
    seconds(2.5);
    EXPECT_TRUE(active("Canvas/WinMenu"));
    expectSaved("level7clear");
}

TEST_F(RideAndEscortTest, Level10IsWonAsLevel7AfterTheClosingTalk) {
    start("level10_director.json");
    GameControl::killCount = 200;
    kills(23);
    seconds(5.0);
    EXPECT_FALSE(active("Canvas/WinMenu")) << "nothing won before the talk";
    EXPECT_FALSE(std::filesystem::exists(saveFile()));
    interact();
    frames(1);
    EXPECT_EQ(firstLetter(), 'S');
    EXPECT_TRUE(at("Director").getBehaviour<Level10Script>()->isTriggering);
    frames(kPulseFrames + 90);
    EXPECT_FALSE(active("Canvas/WinMenu"));
    frames(15);
    ASSERT_TRUE(active("Canvas/WinMenu"));
    EXPECT_FALSE(active("Exclamation"));
    EXPECT_TRUE(GameControl::isLevel7Clear);
    EXPECT_FALSE(GameControl::isLevel9Clear);
    expectSaved("level7clear");
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 223);
    EXPECT_FALSE(PreferenceStore::HasKey("level10clear"));
    // One end only, however long the pulse lasted.
    at("Canvas/WinMenu").setActive(false);
    seconds(3.0);
    EXPECT_FALSE(active("Canvas/WinMenu"));
}

} // namespace
