// What the world sounds like beyond its audio sources: the game's table maps
// each event to a clip that ships, and the listener hears each change once.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "../platform/TestSupport.h"
#include "../support/BotPlay.h"
#include "app/Bot.h"
#include "app/Runner.h"
#include "app/desktop/CueTable.h"
#include "bosses/BossLevel2.h"
#include "core/Vocabulary.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/SoundCues.h"
#include "player/PlayerStatus.h"

namespace {

using namespace platform::desktop;
using platform::AudioPlay;
namespace params = fistfall::params;

// Stand-ins for the game's behaviours: a number that drops, a text that is typed.
class SoundTestHealth : public platform::Behaviour {
  public:
    // Starts at 3 so a test can lower it to 2, which must be heard, and raise it back to 3, which
    // must not. SetUp adds no rule for this type, so the blow has to come from a rule that does
    // not name it.
    float health = 3.0f;
};
class SoundTestTyper : public platform::Behaviour {
  public:
    // Points at the text widget being typed into. The scene fills it by path with
    // "Canvas/Box/Line", so the text lives on another object than the one carrying this behaviour.
    platform::Ref<platform::Widget> line;
};
// The quoted names are the keys that other text relies on: the scene's "type" entries and the
// "SoundTestTyper.line" rule in SetUp. Change one and the others must follow.
const platform::BehaviourType<SoundTestHealth> healthType{
    "SoundTestHealth", {platform::field("health", &SoundTestHealth::health)}};
const platform::BehaviourType<SoundTestTyper> typerType{"SoundTestTyper",
                                                        {platform::field("line", &SoundTestTyper::line)}};

// Each object sets up one situation: Walker and FarWalker differ in distance from the camera (2
// against 200), Fallen is dying from the first frame, and Door_01 and Box share the IsOpen
// parameter yet must give different clips, "door" and "click". Thrower declares no parameters, but
// the tests still fire triggers on it.
const std::string kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 0, 0], "camera": {}},
  {"name": "Walker", "position": [2, 0, 0], "animator": {"parameters": {"MoveSpeed": 0, "IsJumping": false,
      "IsDying": false, "IsBlocking": false}}},
  {"name": "FarWalker", "position": [200, 0, 0], "animator": {"parameters": {"MoveSpeed": 0}}},
  {"name": "Fallen", "animator": {"parameters": {"IsDying": true}}},
  {"name": "Door_01", "animator": {"parameters": {"IsOpen": false}}},
  {"name": "Thrower", "animator": {"parameters": {}}},
  {"name": "Enemy", "behaviours": [{"type": "SoundTestHealth"}]},
  {"name": "Canvas", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]}, "children": [
    {"name": "Box", "ui": {"type": "image", "size": [400, 100]}, "animator": {"parameters": {"IsOpen": false}},
     "children": [{"name": "Line", "ui": {"type": "text", "size": [380, 80]}}]}
  ]},
  {"name": "Dialogue", "behaviours": [{"type": "SoundTestTyper", "fields": {"line": "Canvas/Box/Line"}}]}
]})";

// Runs a small world and one listener side by side. The listener compares a frame with what it saw
// before, so a test changes the world first and then calls frame() or hear() to learn what that
// change sounded like.
class SoundCuesTest : public ::testing::Test {
  public:
    platform::World world;
    // Keeps its memory across frames and across scene loads within a test, so it must stay the
    // same object throughout.
    SoundCues listener;
    // The test's own copy, so the extra rule added in SetUp does not reach the game's table.
    SoundTable table;

    void SetUp() override {
        world.loadSceneFileNow(testing_support::writeTempFile("sounds.json", kScene));
        // These two healths are statics that outlive a test, so they are reset before the first
        // look; otherwise a value left by an earlier test would be the starting point.
        fistfall::PlayerStatus::health = 100.0f;
        fistfall::BossLevel2::health = 180.0f;
        table = fistfall::soundTable();
        // The typer is known to this file alone, so the game's table has no rule for it and the
        // typing cases would stay silent without this one.
        table.push_back({Hear::TextTyped, "SoundTestTyper.line", "type", 0.3f, "", "", Where::Anywhere});
        frame(); // the first look only takes note
    }
    // Advances the world one frame, then listens. A change made before the call is therefore heard
    // in the plays it returns, and two changes made before one call are heard together.
    std::vector<AudioPlay> frame() {
        testing_support::runFrames(world, 1);
        return listener.listen(world, table, fistfall::cueTable());
    }
    // The clips heard over `frames` frames, in order.
    std::vector<std::string> hear(int frames = 1) {
        std::vector<std::string> clips;
        for (int i = 0; i < frames; ++i) {
            for (const AudioPlay& play : frame()) {
                clips.push_back(play.clip);
            }
        }
        return clips;
    }
    // The path must name an object that has an animator, since both pointers are followed
    // unchecked.
    platform::Animator& animator(const std::string& path) { return *world.findPath(path)->animator(); }
};

using Clips = std::vector<std::string>;

TEST(SoundTable, EveryEventHasAClipThatShipsShortAndAudible) {
    const std::set<std::string> events{"step",  "blow", "block", "hurt",  "death",
                                       "throw", "door", "type",  "pistol"};
    // A set, so a clip shared by several rules is loaded and measured once.
    std::set<std::string> clips;
    for (const SoundRule& rule : fistfall::soundTable()) {
        clips.insert(rule.clip);
        EXPECT_GT(rule.volume, 0.0f) << rule.clip;
        EXPECT_LE(rule.volume, 1.0f) << rule.clip;
    }
    for (const std::string& event : events) {
        EXPECT_TRUE(clips.count(event)) << "no rule sounds " << event;
    }
    for (const std::string& clip : clips) {
        const std::string path = std::string(FISTFALL_ASSETS_DIR) + "/audio/" + clip + ".wav";
        // Stops the test here, because the lines below read the file.
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const ClipSamples samples = loadWavForMix(path);
        // The samples of all channels lie in one array, so the count is divided by rate times
        // channels: at a rate of 1000 with 2 channels, 500 samples would last 0.25 s.
        const double seconds = static_cast<double>(samples.size()) / (kMixRate * kMixChannels);
        EXPECT_GT(seconds, 0.01) << clip;
        EXPECT_LT(seconds, 1.0) << clip;
        float peak = 0.0f;
        for (float v : samples) {
            // Swings below zero count too: a sample of -0.5 gives a peak of 0.5.
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.3f) << clip;
        EXPECT_LT(std::filesystem::file_size(path), 64u * 1024u) << clip << " stays small";
    }
}

TEST(SoundTable, NamesWhatTheGameHas) {
    // A renamed value or field would silence its sound: every name must resolve.
    for (const SoundRule& rule : fistfall::soundTable()) {
        // A static's name is looked up whole, while the kinds below join a type and a field with a
        // dot.
        if (rule.hear == Hear::StaticDrops) {
            EXPECT_TRUE(platform::StaticRegistry::instance().contains(rule.name)) << rule.name;
        }
        if (rule.hear == Hear::FieldDrops || rule.hear == Hear::TextTyped) {
            const std::size_t dot = rule.name.find('.');
            // Without a dot, npos + 1 wraps to 0 and both parts would become the whole name, so
            // the test stops first.
            ASSERT_NE(dot, std::string::npos) << rule.name;
            const std::string type = rule.name.substr(0, dot);
            const std::string field = rule.name.substr(dot + 1);
            // "*" is no type of its own, so EnemyBasic is looked up in its place; the list further
            // down checks the health of the other types by name.
            const std::string known = type == "*" ? "EnemyBasic" : type;
            const platform::TypeInfo* info = platform::TypeRegistry::instance().find(known);
            ASSERT_NE(info, nullptr) << rule.name;
            EXPECT_NE(info->field(field), nullptr) << rule.name;
        }
    }
    // BossLevel2 is absent because its health is a static, not a field.
    for (const std::string type : {"EnemyBasic", "EnemyShooter", "EnemyThrower", "EnemyBasicAnimal",
                                   "EnemyBasicCharger", "BossLevel1"}) {
        ASSERT_NE(platform::TypeRegistry::instance().find(type), nullptr) << type;
        EXPECT_NE(platform::TypeRegistry::instance().find(type)->field("health"), nullptr)
            << type << ": a landed blow sounds through its health";
    }
}

TEST_F(SoundCuesTest, StepsKeepThePaceOfTheBobAndStopInTheAir) {
    animator("Walker").setFloat(params::MoveSpeed, 1.0f);
    const Clips walking = hear(120); // 2 s
    const auto steps = std::count(walking.begin(), walking.end(), "step");
    // Six or seven steps in 120 frames is one about every 17 to 20 frames; the spare step allows
    // for where in the stride the count begins.
    EXPECT_GE(steps, 6);
    EXPECT_LE(steps, 7);
    animator("Walker").setBool(params::IsJumping, true);
    // MoveSpeed is still 1 here, so the jump flag alone must cause the silence. The whole list is
    // compared, so any other clip fails too.
    EXPECT_EQ(hear(60), Clips{}) << "no steps in the air";
    animator("Walker").setBool(params::IsJumping, false);
    animator("Walker").speed = 0.5f;
    const Clips slow = hear(120);
    // Half of seven is 3.5, hence at most 4.
    EXPECT_LE(std::count(slow.begin(), slow.end(), "step"), 4) << "half speed, half the steps";
    animator("Walker").setFloat(params::MoveSpeed, 0.0f);
    EXPECT_EQ(hear(60), Clips{}) << "standing still";
}

TEST_F(SoundCuesTest, FarStepsAreQuieterThanNearOnes) {
    animator("Walker").setFloat(params::MoveSpeed, 1.0f);
    animator("FarWalker").setFloat(params::MoveSpeed, 1.0f);
    float near = 0.0f;
    float far = 0.0f;
    for (int i = 0; i < 60; ++i) {
        const std::vector<AudioPlay> plays = frame();
        // Both start walking before the same frame, so their steps must fall together. The first
        // play is then taken as Walker's and the second as FarWalker's, the order in which the
        // scene lists them.
        ASSERT_TRUE(plays.size() == 0 || plays.size() == 2) << "both walk in step";
        if (plays.size() == 2) {
            near = plays[0].volume;
            far = plays[1].volume;
        }
    }
    // Stays 0 if no step was heard, so this also proves that the loop met some.
    EXPECT_GT(near, 0.0f);
    EXPECT_LT(far, near * 0.5f);
    EXPECT_FLOAT_EQ(loudnessAt(0.0f), 1.0f);
    EXPECT_GT(loudnessAt(1000.0f), 0.0f) << "a far fight is still heard";
}

TEST_F(SoundCuesTest, EachEventSoundsOnceWhenItHappens) {
    struct Case {
        const char* what;
        std::function<void(SoundCuesTest&)> act;
        Clips heard;
    };
    // The cases form one story and their order matters, since each starts from the state the last
    // one left. Health runs 100, 85, 80, 180, 100, 90: the fall from 180 to 100 is silent, and the
    // fall to 90 gives "block" because the guard raised earlier is still up. In the typed line "é"
    // counts as one letter, an added space is silent, and so is "W" replacing the longer text.
    const std::vector<Case> cases{
        {"a door opens",
         [](SoundCuesTest& t) { t.animator("Door_01").setBool(params::IsOpen, true); },
         {"door"}},
        {"it stays open", [](SoundCuesTest&) {}, {}},
        {"it closes",
         [](SoundCuesTest& t) { t.animator("Door_01").setBool(params::IsOpen, false); },
         {"door"}},
        {"the dialogue box slides in",
         [](SoundCuesTest& t) { t.animator("Canvas/Box").setBool(params::IsOpen, true); },
         {"click"}},
        {"a throw", [](SoundCuesTest& t) { t.animator("Thrower").setTrigger(params::Throw); }, {"throw"}},
        {"a shot", [](SoundCuesTest& t) { t.animator("Thrower").setTrigger(params::Shoot); }, {"pistol"}},
        {"an enemy is struck",
         [](SoundCuesTest& t) { t.world.find("Enemy")->getBehaviour<SoundTestHealth>()->health = 2.0f; },
         {"blow"}},
        {"it heals",
         [](SoundCuesTest& t) { t.world.find("Enemy")->getBehaviour<SoundTestHealth>()->health = 3.0f; },
         {}},
        {"the rider boss is struck", [](SoundCuesTest&) { fistfall::BossLevel2::health -= 10.0f; }, {"blow"}},
        {"the player is hit", [](SoundCuesTest&) { fistfall::PlayerStatus::health = 85.0f; }, {"hurt"}},
        {"the player is hit behind the guard",
         [](SoundCuesTest& t) {
             // Guard and loss arrive in the same frame, and the guard must already decide between
             // "block" and "hurt".
             t.animator("Walker").setBool(params::IsBlocking, true);
             fistfall::PlayerStatus::health = 80.0f;
         },
         {"block"}},
        {"a pickup overshoots the cap", [](SoundCuesTest&) { fistfall::PlayerStatus::health = 180.0f; }, {}},
        {"and settles back to it", [](SoundCuesTest&) { fistfall::PlayerStatus::health = 100.0f; }, {}},
        {"the player is hit again",
         [](SoundCuesTest&) { fistfall::PlayerStatus::health = 90.0f; },
         {"block"}},
        {"the guard drops",
         [](SoundCuesTest& t) { t.animator("Walker").setBool(params::IsBlocking, false); },
         {}},
        {"a figure dies",
         [](SoundCuesTest& t) { t.animator("Walker").setBool(params::IsDying, true); },
         {"death"}},
        {"and lies still", [](SoundCuesTest&) {}, {}},
        {"a letter is typed",
         [](SoundCuesTest& t) { t.world.findPath("Canvas/Box/Line")->widget()->text = "H"; },
         {"type"}},
        {"another",
         [](SoundCuesTest& t) { t.world.findPath("Canvas/Box/Line")->widget()->text = "Hé"; },
         {"type"}},
        {"a space",
         [](SoundCuesTest& t) { t.world.findPath("Canvas/Box/Line")->widget()->text = "Hé "; },
         {}},
        {"a new line replaces the text",
         [](SoundCuesTest& t) { t.world.findPath("Canvas/Box/Line")->widget()->text = "W"; },
         {}},
    };
    for (const Case& c : cases) {
        c.act(*this);
        // One frame per case, compared as a whole list, so an extra or repeated clip fails as
        // surely as a missing one.
        EXPECT_EQ(hear(), c.heard) << c.what;
    }
}

TEST_F(SoundCuesTest, WhatIsAlreadySoWhenFirstSeenMakesNoSound) {
    // "Fallen" lay dying from the start: no death sound then or later.
    EXPECT_EQ(hear(30), Clips{});
    // A new scene starts from what it shows, even where values fell in between.
    fistfall::PlayerStatus::health = 10.0f;
    // Health fell from 100 to 10 with no frame in between, so a listener that carried its old
    // value into the new scene would report "hurt" here.
    world.loadSceneFileNow(testing_support::writeTempFile("sounds2.json", kScene));
    EXPECT_EQ(hear(), Clips{});
    fistfall::PlayerStatus::health = 5.0f;
    EXPECT_EQ(hear(), Clips{"hurt"});
    // An object switched off and on again is met afresh.
    world.find("Door_01")->setActive(false);
    // Gives the listener a frame in which the door is absent; the result is not needed. Without
    // it, the door would seem to have been there all along and its opening would be heard.
    hear();
    // Opened while still switched off, so the door is already open when it is next seen.
    world.findPath("Door_01")->animator()->setBool(params::IsOpen, true);
    world.findPath("Door_01")->setActive(true);
    EXPECT_EQ(hear(), Clips{});
}

TEST(SoundCuesInPlay, TheBotsFightInLevelFiveSoundsLikeOne) {
    // Steps, landed blows, deaths, and the conversation after the third kill being typed.
    testing_support::BotPlay bot("level5.json", "sound-bot");
    platform::World& world = bot.world();
    SoundCues listener;
    // Looking up a clip that was never heard yields 0, which the checks for "door" and "pistol"
    // rely on.
    std::map<std::string, int> heard;
    for (int frame = 0; frame < 3600; ++frame) {
        bot.frame();
        // Uses the game's table as it is, without the fixture's extra rule, so the typing heard
        // here comes from the game's own rules.
        for (const AudioPlay& play : listener.listen(world, fistfall::soundTable(), fistfall::cueTable())) {
            ++heard[play.clip];
            EXPECT_GT(play.volume, 0.0f) << play.clip;
        }
    }
    EXPECT_GT(heard["step"], 20);
    EXPECT_GE(heard["blow"], 3);
    EXPECT_GE(heard["death"], 3);
    EXPECT_GT(heard["type"], 10) << "the conversation after the third kill";
    EXPECT_EQ(heard["click"], 1) << "its box slid in once";
    // A hit gives one clip or the other depending on the bot's guard, so the two are added
    // together.
    EXPECT_GE(heard["hurt"] + heard["block"], 1) << "the enemies land some blows too";
    EXPECT_EQ(heard["door"], 0) << "level 5 has no doors";
    EXPECT_EQ(heard["pistol"], 0) << "nor shooters";
}

} // namespace
#endif
