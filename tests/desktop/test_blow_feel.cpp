// How a blow feels in the window: which blows hold which poses and for how
// long, which shake the view, which spray the guard's spark, reduce motion,
// and that none of it touches the game.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"
#include "../support/BotPlay.h"
#include "../support/SceneFixture.h"
#include "app/Bot.h"
#include "app/Runner.h"
#include "app/desktop/BlowFeel.h"
#include "app/desktop/CueTable.h"
#include "core/PreferenceStore.h"
#include "core/Vocabulary.h"
#include "platform/Registry.h"
#include "platform/StateDump.h"
#include "platform/World.h"
#include "platform/desktop/CameraShake.h"
#include "platform/desktop/Particles.h"
#include "platform/desktop/SoundCues.h"
#include "player/PlayerStatus.h"

namespace {

using fistfall::BlowFeel;
using namespace platform::desktop;
namespace params = fistfall::params;

// Measures the shift alone; the roll is a separate part of the shake and is checked on its own.
float reach(const ViewShake& shake) {
    return glm::length(shake.offset);
}

TEST(CameraShakes, AKickShakesALittleDecaysToNothingAndReduceMotionStillsIt) {
    CameraShake shake;
    EXPECT_TRUE(shake.at(10.0).isRest()) << "still until kicked";
    shake.kick(1.0f, 10.0);
    // The largest nudge in each successive tenth of its time only falls.
    float before = 1e9f;
    // Keeps the peak of the whole shake, because the falling peaks alone would also be satisfied
    // by a shake too small to see.
    float largest = 0.0f;
    for (int part = 0; part < 3; ++part) {
        float most = 0.0f;
        for (int i = 0; i < 10; ++i) {
            // Thirty moments spread over the shake's time, ten to a part: part 1 with i 5 asks at
            // 15/30, the halfway point. Peaks of whole parts are compared, not neighbouring
            // moments, so the view may swing back through its middle without failing the test.
            const ViewShake s = shake.at(10.0 + (part * 10 + i) * kShakeSeconds / 30.0);
            most = std::max(most, reach(s));
            // The small factor leaves room for float rounding at the very limit.
            EXPECT_LE(reach(s), kShakeReach * 1.0001f);
            EXPECT_LE(std::fabs(s.roll), kShakeRoll * 1.0001f);
        }
        EXPECT_LT(most, before) << "part " << part;
        before = most;
        largest = std::max(largest, most);
    }
    EXPECT_GT(largest, 0.3f * kShakeReach) << "it is seen";
    EXPECT_TRUE(shake.at(10.0 + kShakeSeconds).isRest()) << "and over after its time";
    EXPECT_TRUE(shake.at(9.9).isRest()) << "nothing before the kick (a scene started again)";

    // A second object given the same kick must agree to the last bit, which a shake using random
    // numbers or the real clock would not.
    CameraShake again;
    again.kick(1.0f, 10.0);
    EXPECT_EQ(again.at(10.05).offset, shake.at(10.05).offset) << "one kick, one shake: no chance in it";

    shake.kick(1.0f, 20.0);
    // Read before the weaker kick at the same moment, so that exact equality afterwards rules out
    // both replacing the running shake and adding to it.
    const float full = reach(shake.at(20.1));
    shake.kick(0.2f, 20.1);
    EXPECT_EQ(reach(shake.at(20.1)), full) << "a weaker kick is lost in a stronger shake";
    CameraShake light;
    light.kick(0.3f, 20.0);
    // Both shakes were kicked at 20.0 and are compared at the same age, so only the strengths 0.3
    // and 1.0 differ.
    EXPECT_LT(reach(light.at(20.02)), reach(shake.at(20.02)) * 0.6f) << "a lighter blow shakes less";

    shake.setReduceMotion(true);
    EXPECT_TRUE(shake.at(20.12).isRest()) << "reduce motion stops a shake under way";
    shake.kick(1.0f, 21.0);
    EXPECT_TRUE(shake.at(21.05).isRest()) << "and takes no kick";
}

TEST(CameraShakes, TheShakenEyeMovesAlongItsOwnAxesAndStillLooksTheSameWay) {
    // The eye is turned so that world x is nearly its line of sight. A shift of 0.1 wrongly made
    // along world x would then give a dot product of about 0.098 below, where a shift along the
    // eye's own x gives 0.
    const platform::Quat turned = platform::quatFromEuler({10.0f, 90.0f, 0.0f}); // looking along +x
    const platform::Vec3 at{3.0f, 4.0f, -8.0f};
    const EyePose still = shakenEye(at, turned, ViewShake{});
    EXPECT_EQ(still.position, at);
    const EyePose shaken = shakenEye(at, turned, ViewShake{{0.1f, 0.0f, 0.0f}, 0.5f});
    EXPECT_NEAR(glm::distance(shaken.position, at), 0.1f, 1e-5f);
    EXPECT_NEAR(glm::dot(shaken.position - at, platform::forwardOf(turned)), 0.0f, 1e-5f) << "sideways";
    // Rolling about the line of sight leaves forward alone and tips only up. Even half a degree of
    // roll brings the dot product of the two ups down to 0.99996, which is under the second limit.
    EXPECT_GT(glm::dot(platform::forwardOf(shaken.rotation), platform::forwardOf(turned)), 0.9999f)
        << "rolled about its view, not turned off it";
    EXPECT_LT(glm::dot(platform::upOf(shaken.rotation), platform::upOf(turned)), 0.99999f) << "but rolled";
}

// Gives the positions of a burst's sparks without its flash. The remaining arguments are the same
// in each call, so the test can compare lists for two ages, or for two kinds, index by index.
std::vector<platform::Vec3> sparksAt(float age, glm::vec4 colour, const BurstKind& kind = {}) {
    std::vector<platform::Vec3> out;
    for (const Spark& s : burstAt(age, 0.5f, colour, 3, kind)) {
        if (!s.isFlash) {
            out.push_back(s.position);
        }
    }
    return out;
}

TEST(GuardSpark, IsFlatPaleUnfallingAndShorterThanALandedBlowsSpray) {
    // Taken from the game's own table, so a change to the guard's colour or kind is tested here
    // without editing the test.
    const BurstTell& guard = fistfall::guardSpark();
    const glm::vec4 red{0.95f, 0.2f, 0.15f, 1.0f};
    for (const Spark& s : burstAt(0.05f, 0.5f, guard.colour, 3, guard.kind)) {
        EXPECT_GT(s.colour.z, s.colour.x) << "pale blue";
        EXPECT_GT(s.colour.y, 0.6f) << "pale blue";
    }
    const auto landed = sparksAt(0.1f, red);
    const auto landedLater = sparksAt(0.2f, red);
    const auto guarded = sparksAt(0.1f, guard.colour, guard.kind);
    const auto guardedLater = sparksAt(0.2f, guard.colour, guard.kind);
    // The loop below uses one index for both kinds of burst, so differing counts must stop the
    // test first.
    ASSERT_EQ(guarded.size(), landed.size());
    float landedDepth = 0.0f;
    for (std::size_t i = 0; i < landed.size(); ++i) {
        landedDepth = std::max(landedDepth, std::fabs(landed[i].z));
        EXPECT_EQ(guarded[i].z, 0.0f) << "flat across the lane";
        // Straight out at an even pace, where a landed blow's sparks curve down.
        EXPECT_NEAR(guardedLater[i].y, 2.0f * guarded[i].y, 1e-4f);
        // Twice the age means twice the height on a straight, even path. Under a steady fall g the
        // height is v*t - g*t*t/2, and the later one comes out 0.01*g short of double, so the
        // margin of 0.05 asks for a clear fall and not just rounding.
        EXPECT_LT(landedLater[i].y, 2.0f * landed[i].y - 0.05f);
    }
    // Shows that the zero depth checked above is special to the guard's spark and not common to
    // all bursts.
    EXPECT_GT(landedDepth, 0.05f);
    EXPECT_TRUE(burstAt(0.3f, 0.5f, guard.colour, 3, guard.kind).empty()) << "a brief spark";
    EXPECT_FALSE(burstAt(0.3f, 0.5f, red, 3).empty());
}

TEST(BlowCues, NameWhatTheGameHas) {
    // A renamed boss or field would quietly take the shake out of its strikes.
    const fistfall::BlowCues& cues = fistfall::blowCues();
    // With an empty list the loop would run no checks and the test would pass.
    ASSERT_FALSE(cues.bosses.empty());
    for (const std::string& boss : cues.bosses) {
        // A boss counts as found if its health is either a field of each object or a class-wide
        // value registered as "Type.field". The null check comes first because the type is used
        // right after it.
        const platform::TypeInfo* type = platform::TypeRegistry::instance().find(boss);
        ASSERT_NE(type, nullptr) << boss;
        EXPECT_TRUE(type->field(cues.health) ||
                    platform::StaticRegistry::instance().contains(boss + "." + cues.health))
            << boss << ": a blow on it shows through its health";
    }
    ASSERT_FALSE(cues.combo.empty());
}

// A figure whose health belongs to the object. Registering it as a field lets a loss of health be
// seen on Near alone, without a Hit trigger.
class FeelTestHealth : public platform::Behaviour {
  public:
    float health = 3.0f;
};
class FeelTestBoss : public platform::Behaviour {
  public:
    static float health; // class-wide, as a boss of which there is only one may keep it
};
// Shared by the whole process and not reset by loading the scene. The boss case only needs it to
// drop, here from 50 to 40, and does not depend on the starting number.
float FeelTestBoss::health = 50.0f;
// The key is the type's name and the field's name joined by a dot, the same form the check of the
// real bosses builds.
const platform::StaticValue bossStatics[] = {{"FeelTestBoss.health", &FeelTestBoss::health}};
const platform::BehaviourType<FeelTestHealth> healthType{
    "FeelTestHealth", {platform::field("health", &FeelTestHealth::health)}};
// The field list is empty on purpose of the test: this boss's health can be found only through the
// class-wide value above.
const platform::BehaviourType<FeelTestBoss> bossType{"FeelTestBoss", {}};

// Only the boss names are swapped; the combo and health names remain the game's, so the cases
// below still depend on the real table.
fistfall::BlowCues testCues() {
    fistfall::BlowCues cues = fistfall::blowCues();
    cues.bosses = {"FeelTestBoss"};
    return cues;
}

// The player between two enemies, one near enough to strike it, and a boss
// out of reach until it is moved up.
const std::string kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 2, -8], "camera": {}},
  {"name": "Player", "tag": "Player", "position": [0, 0, 0], "animator": {"parameters": {"IsBlocking": false}}},
  {"name": "Near", "tag": "Enemy", "position": [1.5, 0, 0], "animator": {"parameters": {}},
   "behaviours": [{"type": "FeelTestHealth"}]},
  {"name": "Far", "tag": "Enemy", "position": [-20, 0, 0], "animator": {"parameters": {}}},
  {"name": "Boss", "tag": "Enemy", "position": [40, 0, 0], "animator": {"parameters": {}},
   "behaviours": [{"type": "FeelTestBoss"}]}
]})";

// Loads the small scene into the current world and keeps one BlowFeel and one DrawOptions for the
// whole test. A test changes triggers, health or positions, then calls frame(), which steps the
// world and looks once; what it saw is then read from `draw`. The same `feel` must be used
// throughout, as it compares each look with what it noted before.
class BlowFeelTest : public testing_support::SceneTest {
  public:
    void SetUp() override {
        freshStart("blow-feel");
        currentWorld().loadSceneFileNow(testing_support::writeTempFile("feel.json", kScene));
        frame(); // the first look only takes note
    }
    std::vector<BlowFeel::Blow> frame() {
        // The world moves first and is looked at afterwards, the order the window's tests below
        // use too.
        testing_support::runFrames(currentWorld(), 1);
        return feel.look(currentWorld(), draw);
    }
    void settle() { // past any swing, hold and shake
        // Looking goes on during the wait, so holds already given are replaced and the shake in
        // `draw` is brought up to date, not just left to age.
        for (int i = 0; i < 60; ++i) {
            frame();
        }
    }
    platform::GameObject& object(const std::string& name) { return *currentWorld().find(name); }
    platform::Animator& animator(const std::string& name) { return *object(name).animator(); }
    // Figure: how long, and from when.
    std::map<std::string, std::pair<float, float>> holds() const {
        // Keyed by name, so the order in which the holds were given does not matter to a
        // comparison. Two holds for one figure would show as the later one.
        std::map<std::string, std::pair<float, float>> out;
        for (const auto& hold : draw.poseHolds) {
            out[hold.figure->name()] = {hold.seconds, hold.after};
        }
        return out;
    }
    // Puts a burst in the scene at once, so it must be called before the frame() that should see
    // it. Within the fixture this name hides the free burstAt() used by the spark test. The world
    // owns the object; the reference is only borrowed.
    platform::GameObject& burstAt(platform::Vec3 at) {
        platform::GameObject& burst = currentWorld().createObject("Burst");
        platform::Look look;
        look.shape = platform::Look::Shape::Burst;
        burst.addLook(look);
        burst.transform().setPosition(at);
        currentWorld().addToScene(burst);
        return burst;
    }

    BlowFeel feel{testCues()};
    DrawOptions draw;
};

using Holds = std::map<std::string, std::pair<float, float>>;

TEST_F(BlowFeelTest, EachBlowHoldsWhomItShouldForItsTimeAndOnlyHeavyOnesShake) {
    using fistfall::kHeavyStrikerHold;
    using fistfall::kHeavyStruckHold;
    using fistfall::kStrikerHold;
    using fistfall::kStruckHold;
    using fistfall::kSwingReach;
    // `held` is the complete list: a figure held but not named there fails the case just as a
    // missing one does.
    struct Case {
        const char* what;
        std::function<void(BlowFeelTest&)> act;
        Holds held;
        bool shakes;
    };
    // The cases share one scene and are not independent. Near's lowered health, the raised guard
    // and the boss's new place all carry over into later cases, so moving or inserting a case can
    // change what the following ones mean.
    const std::vector<Case> cases{
        {"nothing happens", [](BlowFeelTest&) {}, {}, false},
        {"the player's first blow lands",
         [](BlowFeelTest& t) {
             // A swing by one figure and a Hit on another in the same frame make a landed blow.
             // The struck figure is held from the start, the striker only after kSwingReach.
             t.animator("Player").setTrigger(params::Attack1);
             t.animator("Near").setTrigger(params::Hit);
         },
         {{"Near", {kStruckHold, 0.0f}}, {"Player", {kStrikerHold, kSwingReach}}},
         false},
        {"the last blow of the combo lands",
         [](BlowFeelTest& t) {
             // Attack4 in place of Attack1 is the only difference from the case before, so the
             // longer holds and the shake come from the combo's last blow.
             t.animator("Player").setTrigger(params::Attack4);
             t.animator("Near").setTrigger(params::Hit);
         },
         {{"Near", {kHeavyStruckHold, 0.0f}}, {"Player", {kHeavyStrikerHold, kSwingReach}}},
         true},
        {"a swing long past is not the striker's (a car, a bullet)",
         [](BlowFeelTest& t) { t.animator("Near").setTrigger(params::Hit); },
         {{"Near", {kStruckHold, 0.0f}}},
         false},
        {"a figure without the trigger loses health to a swing",
         [](BlowFeelTest& t) {
             t.animator("Player").setTrigger(params::Attack2);
             // Down from 3 with no Hit set: the loss of health alone has to count as a blow.
             t.object("Near").getBehaviour<FeelTestHealth>()->health = 2.0f;
         },
         {{"Near", {kStruckHold, 0.0f}}, {"Player", {kStrikerHold, kSwingReach}}},
         false},
        {"a figure far from the swing is struck",
         [](BlowFeelTest& t) {
             t.animator("Player").setTrigger(params::Attack4);
             // Far stands 20 units away, so the swing cannot be what struck it. It gets the light
             // hold although the player is swinging Attack4, and the player is not held.
             t.animator("Far").setTrigger(params::Hit);
         },
         {{"Far", {kStruckHold, 0.0f}}},
         false},
        {"a blow lands on the player",
         [](BlowFeelTest& t) { t.animator("Player").setTrigger(params::Hit); },
         {{"Player", {kStruckHold, 0.0f}}, {"Near", {kStrikerHold, 0.0f}}},
         false},
        {"the guard takes it",
         [](BlowFeelTest& t) {
             // The guard stays up after this case and is lowered only in the last one.
             t.animator("Player").setBool(params::IsBlocking, true);
             t.animator("Player").setTrigger(params::Hit);
         },
         {},
         false},
        {"the last blow lands on a boss that keeps its health class-wide",
         [](BlowFeelTest& t) {
             // Brings the boss from 40 to within the player's reach. Near is closer still at 1.5,
             // but neither its health nor its triggers change, so it must not be held.
             t.object("Boss").transform().setPosition({3.0f, 0.0f, 0.0f});
             t.animator("Player").setTrigger(params::Attack4);
             FeelTestBoss::health -= 10.0f;
         },
         {{"Boss", {kHeavyStruckHold, 0.0f}}, {"Player", {kHeavyStrikerHold, kSwingReach}}},
         true},
        {"a boss strikes through the guard",
         [](BlowFeelTest& t) {
             // The guard is still up from two cases earlier, so nobody is held; the shake alone
             // tells that a boss was the one striking.
             t.object("Boss").transform().setPosition({5.0f, 0.0f, 0.0f});
             t.animator("Player").setTrigger(params::Hit);
         },
         {},
         true},
        {"a boss's strike lands",
         [](BlowFeelTest& t) {
             // The boss still stands at 5, which makes the strike heavy, while the striker's hold
             // is expected on Near, the enemy standing closer at 1.5.
             t.animator("Player").setBool(params::IsBlocking, false);
             t.animator("Player").setTrigger(params::Hit);
         },
         {{"Player", {kHeavyStruckHold, 0.0f}}, {"Near", {kHeavyStrikerHold, 0.0f}}},
         true},
    };
    for (const Case& c : cases) {
        settle();
        // Leftovers from one case would be counted as the next one's result, so the loop stops
        // here if settling was not enough.
        ASSERT_TRUE(draw.poseHolds.empty() && draw.shake.isRest()) << "before " << c.what;
        c.act(*this);
        frame();
        EXPECT_EQ(holds(), c.held) << c.what;
        // The shake grows from its kick: look a frame on.
        frame();
        EXPECT_EQ(!draw.shake.isRest(), c.shakes) << c.what;
        // Read after the second frame: the look that follows a blow must hand out an empty list,
        // or the pose would be frozen again on each frame.
        EXPECT_TRUE(draw.poseHolds.empty()) << c.what << ": a hold is given once";
    }
}

TEST_F(BlowFeelTest, TheGuardsBlowSpraysItsOwnSparkAndALandedOneKeepsItsLook) {
    platform::GameObject& landed = burstAt({0.5f, 1.2f, 0.0f});
    animator("Player").setTrigger(params::Hit);
    frame();
    // Calling an empty std::function throws, so its presence is checked before it is used.
    ASSERT_TRUE(draw.burstTell);
    EXPECT_FALSE(draw.burstTell(landed)) << "a landed blow's burst is drawn as its look says";

    animator("Player").setBool(params::IsBlocking, true);
    // Lets the unguarded blow pass completely, so that the next Hit is judged with the guard
    // already up.
    settle();
    platform::GameObject& guarded = burstAt({0.5f, 1.2f, 0.0f});
    // Made in the same frame as the guarded burst but 20 units off, so only its place can tell the
    // two apart. The later burst below is the opposite case: the same place, one frame too late.
    platform::GameObject& elsewhere = burstAt({-20.0f, 1.2f, 0.0f});
    animator("Player").setTrigger(params::Hit);
    frame();
    const auto tell = draw.burstTell(guarded);
    ASSERT_TRUE(tell) << "the blow the guard took";
    EXPECT_GT(tell->colour.z, tell->colour.x) << "pale blue, not red";
    EXPECT_FALSE(draw.burstTell(elsewhere)) << "a burst far off is another blow's";
    frame();
    EXPECT_TRUE(draw.burstTell(guarded)) << "for its whole life";
    platform::GameObject& later = burstAt({0.5f, 1.2f, 0.0f});
    frame();
    EXPECT_FALSE(draw.burstTell(later)) << "a burst after the blow is not the guard's";
}

TEST_F(BlowFeelTest, ReduceMotionStillsTheShakeButKeepsTheHold) {
    // Set while the scene is already running: the setting has to be noticed by a later look, not
    // only when BlowFeel is made.
    fistfall::PreferenceStore::SetBool("reducemotion", true);
    animator("Player").setTrigger(params::Attack4);
    animator("Near").setTrigger(params::Hit);
    frame();
    EXPECT_EQ(holds(), (Holds{{"Near", {fistfall::kHeavyStruckHold, 0.0f}},
                              {"Player", {fistfall::kHeavyStrikerHold, fistfall::kSwingReach}}}));
    // The shake grows from its kick, so one still frame would prove little. The first pass checks
    // the frame of the blow itself and the rest the frames after it.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(draw.shake.isRest()) << "frame " << i;
        frame();
    }
    fistfall::PreferenceStore::SetBool("reducemotion", false);
    // Clears the first blow, so the shake expected next can only come from the second.
    settle();
    animator("Player").setTrigger(params::Attack4);
    animator("Near").setTrigger(params::Hit);
    frame();
    // A second frame is needed because at the moment of the kick the view may not have moved yet.
    frame();
    EXPECT_FALSE(draw.shake.isRest()) << "the key off again: it shakes";
    fistfall::PreferenceStore::SetBool("reducemotion", true);
    frame();
    EXPECT_TRUE(draw.shake.isRest()) << "turned on mid-shake, it stops at once";
}

// The bot's fight in level 1, with every frame looked at as the window does: the
// blows it sees are the fight's own (each one taken by the player sounds as it
// looks: a block behind the guard, a hurt without), and the game plays exactly
// as it does without anyone looking.
TEST(BlowFeelInPlay, TheBotsFightInLevelOneFeelsItsBlowsAndPlaysAsWithout) {
    // Plays the bot's fight once and returns the world's final state as text. With `looking` false
    // neither the blows nor the sounds are examined, so comparing the two texts shows whether
    // examining them changed the game. Each run has its own name for its data.
    auto play = [&](bool looking, std::map<std::string, int>& seen) {
        testing_support::BotPlay bot("level1.json", looking ? "feel-on" : "feel-off");
        platform::World& world = bot.world();
        BlowFeel feel;
        DrawOptions draw;
        platform::desktop::SoundCues listener;
        for (int frame = 0; frame < 2400; ++frame) {
            bot.frame();
            if (!looking) {
                continue;
            }
            // Started afresh each frame, so a blow is matched only with sounds from its own frame.
            // Asking for a clip that was not heard adds it with 0, which is what the comparisons
            // below expect.
            std::map<std::string, int> heard;
            for (const auto& sound : listener.listen(world, fistfall::soundTable(), fistfall::cueTable())) {
                ++heard[sound.clip];
            }
            for (const BlowFeel::Blow& blow : feel.look(world, draw)) {
                const bool onPlayer = blow.struck->compareTag(fistfall::tags::Player);
                // The order decides: each blow adds to one count only, so a heavy blow on the
                // player is "taken", and "heavy" holds just those the player did not receive.
                ++seen[blow.blocked ? "blocked" : onPlayer ? "taken" : blow.heavy ? "heavy" : "landed"];
                if (onPlayer) {
                    EXPECT_EQ(heard["block"], blow.blocked ? 1 : 0) << "frame " << frame;
                    EXPECT_EQ(heard["hurt"], blow.blocked ? 0 : 1) << "frame " << frame;
                }
            }
            // Counts frames with a moving view, not blows, so a single heavy blow can add several.
            seen["shaken"] += draw.shake.isRest() ? 0 : 1;
        }
        return platform::dumpJson(platform::dumpWorld(world, {}), 2);
    };
    std::map<std::string, int> seen;
    const std::string looked = play(true, seen);
    std::map<std::string, int> none;
    EXPECT_EQ(looked, play(false, none)) << "looking changes nothing in the game";
    EXPECT_GE(seen["landed"], 5);
    EXPECT_GE(seen["heavy"], 1) << "a combo ran to its last blow";
    EXPECT_GE(seen["shaken"], 5);
    EXPECT_GE(seen["blocked"] + seen["taken"], 1) << "the enemies strike back";
}

// A player's fight in level 1 by keys: blows land both ways and one is blocked.
nlohmann::json fightScript() {
    nlohmann::json events = nlohmann::json::array();
    // Holds a key for two frames: a press at 396 is let go at 398, well before the next one at
    // 406, so each counts as a new press.
    auto press = [&](int frame, const char* key) {
        events.push_back({{"frame", frame}, {"keyDown", key}});
        events.push_back({{"frame", frame + 2}, {"keyUp", key}});
    };
    events.push_back({{"frame", 1}, {"keyDown", "right"}});
    events.push_back({{"frame", 100}, {"keyUp", "right"}});
    // Nine presses, at 396, 406 and so on to 476. The frames are tuned to where the fight stands
    // in level 1 by then, so a change to walking or to the enemies' places may call for new
    // numbers.
    for (int frame = 396; frame < 480; frame += 10) {
        press(frame, "j");
    }
    // Held from 505 to 560, which is the last frame the test below plays, so the guard is up for
    // the rest of that run.
    events.push_back({{"frame", 505}, {"keyDown", "k"}});
    events.push_back({{"frame", 560}, {"keyUp", "k"}});
    for (int frame = 570; frame < 660; frame += 10) {
        press(frame, "j");
    }
    return events;
}

// Returns only what the game prints on standard output; the error stream is dropped so that
// messages there cannot make two runs differ. A bad exit status fails the test but the text is
// still returned.
std::string output(const std::string& arguments) {
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 " + std::string(FISTFALL_BINARY) + " " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads by byte count, so the text is kept exactly as printed, whatever bytes it holds.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        EXPECT_EQ(::pclose(pipe), 0) << arguments;
    }
    return out;
}

TEST(BlowFeelInTheWindow, AFightDrawnWithItsHoldsShakesAndSparksEndsAsTheHeadlessOneDoes) {
    // Used by both the rehearsal in this process and the two child runs, so the blows counted
    // first are those within the stretch compared later.
    constexpr int kFrames = 560;
    const std::string script = testing_support::writeTempFile("fight.json", fightScript().dump());
    const std::string scene = std::string(FISTFALL_ASSETS_DIR) + "/scenes/level1.json";
    {
        // The fight has what the window shows: blows landed both ways, and one blocked.
        platform::StaticRegistry::instance().restoreStartValues();
        // This rehearsal needs no window, so it is checked even where the test is skipped for want
        // of a display.
        fistfall::RunOptions options;
        options.scene = scene;
        options.dataDir = testing_support::freshFolder("feel-fight").string();
        platform::World world;
        fistfall::prepareWorld(world, options);
        fistfall::loadStartScene(world, scene);
        fistfall::InputScript input = fistfall::InputScript::fromFile(script);
        BlowFeel feel;
        DrawOptions draw;
        std::map<std::string, int> seen;
        // Frames count from 1, as the script's first event does. Input is applied before the frame
        // runs, so a key takes effect in the frame it is written for.
        for (int frame = 1; frame <= kFrames; ++frame) {
            input.apply(world, static_cast<std::uint64_t>(frame));
            world.runFrame(testing_support::kFrame);
            for (const BlowFeel::Blow& blow : feel.look(world, draw)) {
                ++seen[blow.blocked                                      ? "blocked"
                       : blow.struck->compareTag(fistfall::tags::Player) ? "taken"
                                                                         : "landed"];
            }
        }
        // Without these counts the comparison below could pass on a run in which no blow was ever
        // struck.
        EXPECT_GE(seen["landed"], 1);
        EXPECT_GE(seen["taken"], 1);
        EXPECT_GE(seen["blocked"], 1);
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no display for the window: run under xvfb-run -a";
    }
    // Ends with the option's name and a space, because each run adds a fresh folder of its own;
    // neither can then read what the other saved.
    const std::string run =
        "--scene 1 --frames " + std::to_string(kFrames) + " --input " + script + " --data-dir ";
    const std::string windowed =
        output("--size 640x360 " + run + testing_support::freshFolder("feel-w").string());
    const std::string headless =
        output("--headless " + run + testing_support::freshFolder("feel-h").string());
    // Two runs that print nothing would be equal, so there must be some text to compare.
    ASSERT_FALSE(headless.empty());
    EXPECT_EQ(windowed, headless);
}

// A file that cannot be opened gives an empty string and no error, which is why the pictures are
// checked for being empty before they are compared.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BlowFeelInTheWindow, AHeavyBlowShakesThePictureUnlessTheSaveAsksToReduceMotion) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no display for the window: run under xvfb-run -a";
    }
    // The frame of the bot's first heavy blow in level 1, as the window will play it.
    int heavyAt = 0;
    {
        // Finds the frame by playing the fight here first. The number is of use only because the
        // bot plays the same way each time, here and in the games started with --autoplay.
        testing_support::BotPlay bot("level1.json", "feel-find");
        platform::World& world = bot.world();
        BlowFeel feel;
        DrawOptions draw;
        // Ends at the first heavy blow, or after 3600 frames with heavyAt still 0, which the check
        // below reports.
        for (int frame = 1; frame <= 3600 && heavyAt == 0; ++frame) {
            bot.frame();
            for (const BlowFeel::Blow& blow : feel.look(world, draw)) {
                heavyAt = blow.heavy ? frame : heavyAt;
            }
        }
        // The fight has changed class-wide values in this process; they are put back for whatever
        // test runs next.
        platform::StaticRegistry::instance().restoreStartValues();
    }
    ASSERT_GT(heavyAt, 0) << "the bot ends a combo";

    const std::filesystem::path moving = testing_support::freshFolder("feel-moving");
    const std::filesystem::path still = testing_support::freshFolder("feel-still");
    fistfall::PreferenceStore::setDataFolder(still.string());
    fistfall::PreferenceStore::SetBool("reducemotion", true);
    // The games started below are separate processes and learn of the setting only from the
    // folder, so it must be on disk before they start.
    fistfall::PreferenceStore::Flush();
    fistfall::PreferenceStore::setDataFolder("");
    std::string all;
    // Starts nothing yet: it adds one command to `all`, ending in "&" so that it will run in the
    // background, and returns the path where its picture will appear.
    auto shot = [&](const std::filesystem::path& data, int frames) {
        std::string name = "f"; // appended, not "f" + ...: g++ 12 Release warns falsely of overlap
        name += std::to_string(frames);
        name += ".png";
        const std::string png = (data / name).string();
        all += "ASAN_OPTIONS=detect_leaks=0 " + std::string(FISTFALL_BINARY) + " --screenshot " + png +
               " --size 640x360 --scene 1 --autoplay --frames " + std::to_string(frames) + " --data-dir " +
               data.string() + " >/dev/null 2>&1 & ";
        return png;
    };
    // With a heavy blow at frame 500 the pictures are of frames 499 and 502. The two frames after
    // the blow give the shake time to grow from its kick.
    const std::string before = shot(moving, heavyAt - 1);
    const std::string beforeStill = shot(still, heavyAt - 1);
    const std::string after = shot(moving, heavyAt + 2);
    const std::string afterStill = shot(still, heavyAt + 2);
    // Runs the four games at once, and "wait" holds the shell until they have all ended. A plain
    // wait gives 0 whatever the games returned, so this checks the shell alone; a game that failed
    // is noticed by its missing picture.
    ASSERT_EQ(std::system((all + "wait").c_str()), 0);
    ASSERT_FALSE(fileText(before).empty());
    // Whole files are compared byte by byte. This equality shows that the setting itself alters
    // nothing in the picture, so the difference after the blow can be put down to the shake.
    EXPECT_EQ(fileText(before), fileText(beforeStill)) << "the same picture until the blow";
    ASSERT_FALSE(fileText(after).empty());
    EXPECT_NE(fileText(after), fileText(afterStill)) << "then the view shakes, unless motion is reduced";
}

} // namespace
#endif
