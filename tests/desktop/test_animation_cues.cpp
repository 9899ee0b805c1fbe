// The game's table from animator parameter to what a character shows.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "app/desktop/CueTable.h"
#include "core/Vocabulary.h"
#include <glm/gtc/matrix_transform.hpp>

#include "platform/Math.h"
#include "platform/World.h"
#include "platform/desktop/AnimationCues.h"

namespace {

using namespace platform::desktop;
namespace params = fistfall::params;

// Holds one world with one animator, and makes the clocks at which tests evaluate its cues. Frame
// and time come from the clock passed in, so a test can look at a later frame without running the
// world up to it.
class AnimationCues : public ::testing::Test {
  protected:
    platform::World world;
    platform::Animator* animator = nullptr;

    void SetUp() override {
        animator = &world.createObject("Hero").addAnimator();
        for (int i = 0; i < 10; ++i) {
            world.runFrame(1.0 / 60.0);
        }
    }
    // 15 is the trigger window in frames. The default time is a constant, so a rhythmic cue is at
    // the same phase in every evaluation that does not ask for another.
    CueClock clockAt(std::uint64_t frame, double time = 0.3) const { return CueClock{frame, time, 15}; }
    CueClock now() const { return clockAt(world.time().frameCount()); }
};

TEST_F(AnimationCues, TableCoversEveryStateACharacterShows) {
    std::set<std::string> listed;
    for (const CueRule& rule : fistfall::cueTable()) {
        // insert reports false for a name already in the set, which is how a second row for the
        // same parameter is caught.
        EXPECT_TRUE(listed.insert(rule.parameter).second) << rule.parameter << " is listed twice";
    }
    // The table may hold rows beyond these; only a missing one fails.
    for (const std::string& p :
         {params::MoveSpeed, params::IsJumping, params::Attack1, params::Attack2, params::Attack3,
          params::Attack4, params::ShootPistol, params::ShootShotgun, params::IsBlocking, params::IsStunned,
          params::IsDying, params::IsPistol, params::IsShotgun, params::BiteAttack, params::Attack}) {
        EXPECT_EQ(listed.count(p), 1u) << p << " has no cue";
    }
}

TEST_F(AnimationCues, EachParameterGivesItsCue) {
    // looks tests mostly a direction or a rough minimum, so the amounts of a cue can be tuned
    // without breaking its case.
    struct Case {
        const char* what;
        std::function<void(platform::Animator&)> set;
        Cue cue;
        std::function<bool(const CuePose&)> looks;
    };
    const Case cases[] = {
        {"moving bobs", [](auto& a) { a.setFloat(params::MoveSpeed, 1.0f); }, Cue::Bob,
         [](const CuePose& p) { return p.offset.y > 0.0f; }},
        {"airborne is raised", [](auto& a) { a.setBool(params::IsJumping, true); }, Cue::Raise,
         [](const CuePose& p) { return p.offset.y > 0.1f && p.scale.y > 1.0f; }},
        {"an attack lunges and flashes", [](auto& a) { a.setTrigger(params::Attack2); }, Cue::Lunge,
         [](const CuePose& p) { return p.offset.z > 0.3f && p.tint.w > 0.3f; }},
        {"a shot recoils", [](auto& a) { a.setTrigger(params::ShootShotgun); }, Cue::Recoil,
         [](const CuePose& p) { return p.offset.z < 0.0f && p.tint.w > 0.0f; }},
        {"blocking tints blue", [](auto& a) { a.setBool(params::IsBlocking, true); }, Cue::BlockTint,
         [](const CuePose& p) { return p.tint.w > 0.3f && p.tint.z > p.tint.x; }},
        {"stunned wobbles", [](auto& a) { a.setBool(params::IsStunned, true); }, Cue::Wobble,
         [](const CuePose& p) { return std::fabs(p.rotation.z) > 1.0f; }},
        {"dying lies down", [](auto& a) { a.setBool(params::IsDying, true); }, Cue::LieDown,
         [](const CuePose& p) { return p.rotation.x == -90.0f && p.offset.y > 0.0f; }},
        {"pistol pose", [](auto& a) { a.setBool(params::IsPistol, true); }, Cue::PistolPose,
         [](const CuePose& p) { return p.weapon == Weapon::Pistol; }},
        {"shotgun pose", [](auto& a) { a.setBool(params::IsShotgun, true); }, Cue::ShotgunPose,
         [](const CuePose& p) { return p.weapon == Weapon::Shotgun; }},
    };
    for (const Case& c : cases) {
        // A new world for each case: a parameter left on by an earlier case would add a second
        // active cue and break the count of one below.
        platform::World fresh;
        for (int i = 0; i < 5; ++i) {
            fresh.runFrame(1.0 / 60.0);
        }
        platform::Animator& a = fresh.createObject("Hero").addAnimator();
        // The animator must be at rest before the set, or the cue found afterwards could not be
        // put down to that one parameter.
        EXPECT_TRUE(evaluateCues(a, fistfall::cueTable(), clockAt(5)).isRest()) << c.what;
        c.set(a);
        // One frame after the set, so an attack or a shot is still near the start of its 15-frame
        // window. The last argument is the body's height.
        const CuePose pose = evaluateCues(a, fistfall::cueTable(), clockAt(6), 2.0f);
        EXPECT_TRUE(pose.has(c.cue)) << c.what;
        EXPECT_EQ(pose.active.size(), 1u) << c.what;
        EXPECT_TRUE(c.looks(pose)) << c.what;
    }
}

TEST_F(AnimationCues, AtRestAndOffStatesShowNothing) {
    animator->setFloat(params::MoveSpeed, 0.05f); // standing, tiny drift
    animator->setBool(params::IsBlocking, false);
    animator->setBool(params::IsDying, false);
    animator->resetTrigger(params::Attack1); // exists, never fired
    animator->setBool("isdying", true);      // names are case-sensitive
    animator->setBool("SomethingElse", true);
    // Evaluated at the very frame of the calls above, where a trigger wrongly taken as fired would
    // show at its strongest.
    const CuePose pose = evaluateCues(*animator, fistfall::cueTable(), now());
    EXPECT_TRUE(pose.isRest());
    EXPECT_EQ(pose.offset, platform::Vec3(0.0f));
    EXPECT_EQ(pose.tint.w, 0.0f);
    EXPECT_EQ(pose.weapon, Weapon::None);
}

// Looks at one firing at ages 0, 10 and 15 by moving only the clock: strongest at once, weaker at
// 10, and gone at 15, so the end of the window is not part of it.
TEST_F(AnimationCues, TriggerShowsBrieflyAfterItFiredAndFades) {
    animator->setTrigger(params::Attack1);
    const std::uint64_t fired = world.time().frameCount();
    const float atOnce = evaluateCues(*animator, fistfall::cueTable(), clockAt(fired)).offset.z;
    const float later = evaluateCues(*animator, fistfall::cueTable(), clockAt(fired + 10)).offset.z;
    EXPECT_GT(atOnce, later);
    EXPECT_GT(later, 0.0f);
    EXPECT_TRUE(evaluateCues(*animator, fistfall::cueTable(), clockAt(fired + 15)).isRest())
        << "over after the trigger window";
    // Firing again restarts the cue from the new frame.
    world.runFrame(1.0 / 60.0);
    world.runFrame(1.0 / 60.0);
    // The world has moved on since the first firing, so this one is stamped with a later frame.
    // Its age is 0 again at the clock below, which gives the same lunge as atOnce.
    animator->setTrigger(params::Attack1);
    EXPECT_FLOAT_EQ(
        evaluateCues(*animator, fistfall::cueTable(), clockAt(world.time().frameCount())).offset.z, atOnce);
}

TEST_F(AnimationCues, TriggersAndRhythmsPlayAtTheAnimatorsSpeed) {
    const auto& table = fistfall::cueTable();
    animator->setTrigger(params::Attack1);
    const std::uint64_t fired = world.time().frameCount();
    // What counts is the age in frames times the speed, never below 0, against the window of 15.
    // At half speed age 10 counts as 5, age 20 as 10 (still showing) and age 30 as 15 (over); at
    // double speed age 8 counts as 16 (over). Evaluating does not use the trigger up, so one
    // firing serves all the calls.
    auto lunge = [&](float speed, std::uint64_t age) {
        animator->speed = speed;
        return evaluateCues(*animator, table, clockAt(fired + age)).offset.z;
    };
    const float full = lunge(1.0f, 0);
    // A wind-up slowed to half speed shows for twice as long, at half the pace.
    EXPECT_FLOAT_EQ(lunge(0.5f, 10), lunge(1.0f, 5));
    EXPECT_GT(lunge(0.5f, 20), 0.0f) << "still showing where full speed is over";
    EXPECT_EQ(lunge(1.0f, 20), 0.0f);
    EXPECT_EQ(lunge(0.5f, 30), 0.0f);
    EXPECT_EQ(lunge(2.0f, 8), 0.0f) << "double speed is over in half the frames";
    // 40 * 0 is 0, and 40 * -1 is held at 0, so both give the pose of the firing frame.
    EXPECT_FLOAT_EQ(lunge(0.0f, 40), full) << "a stopped animator holds its pose";
    EXPECT_FLOAT_EQ(lunge(-1.0f, 40), full) << "no negative speed plays backwards past the start";

    // A separate animator, because the hero's has a fired attack and a changed speed.
    platform::World fresh;
    platform::Animator& walker = fresh.createObject("Walker").addAnimator();
    walker.setFloat(params::MoveSpeed, 1.0f);
    // The frame stays at 1 and only the time moves, since a bob follows seconds: 0.2 s at half
    // speed and 0.1 s at full speed are the same phase.
    auto bob = [&](float speed, double time) {
        walker.speed = speed;
        return evaluateCues(walker, table, CueClock{1, time, 15}).offset.y;
    };
    EXPECT_FLOAT_EQ(bob(0.5f, 0.2), bob(1.0f, 0.1));
    EXPECT_FLOAT_EQ(bob(0.0f, 0.2), bob(0.0f, 0.7)) << "a stopped animator does not bob on";
}

TEST_F(AnimationCues, OneCueFromTwoParametersShowsOnceAndStatesCombine) {
    animator->setFloat(params::MoveSpeed, 1.0f);
    animator->setBool(params::IsRunning, true);
    // Taken with both movement parameters already on, so the comparison further down shows that
    // weapon and block states leave the bob's height alone.
    const float bobOnly = evaluateCues(*animator, fistfall::cueTable(), now()).offset.y;
    EXPECT_EQ(evaluateCues(*animator, fistfall::cueTable(), now()).active.size(), 1u);
    animator->setBool(params::IsPistol, true);
    animator->setBool(params::IsShotgun, true);
    animator->setBool(params::IsBlocking, true);
    const CuePose pose = evaluateCues(*animator, fistfall::cueTable(), now());
    EXPECT_FLOAT_EQ(pose.offset.y, bobOnly);
    EXPECT_EQ(pose.weapon, Weapon::Shotgun) << "the two-handed pose wins when both are set";
    EXPECT_TRUE(pose.has(Cue::BlockTint));
}

// A body laid on its back rests on the ground its feet stood on, whatever its
// shape and wherever its origin: never sunk under the floor, never floating.
TEST_F(AnimationCues, LyingDownRestsOnTheGroundItStoodOn) {
    animator->setBool(params::IsDying, true);
    struct Case {
        const char* what;
        platform::Vec3 centre;
        platform::Vec3 size;
    };
    const std::vector<Case> cases{
        {"an enemy capsule standing on its origin", {0.0f, 0.9f, 0.0f}, {0.7f, 1.8f, 0.7f}},
        {"a body centred on its origin", {0.0f, 0.0f, 0.0f}, {0.8f, 2.0f, 0.5f}},
        {"a long, flat animal", {0.0f, 0.4f, 0.2f}, {0.6f, 0.8f, 1.6f}},
    };
    // Turning by -90 degrees about x makes a point's old z its new height, so the lowest corner
    // ends at centre.z - size.z / 2 plus the pose's upward offset. For that to equal the feet, the
    // offset must be 0.35 for the capsule (0 + 0.35), -0.75 for the centred body (-1 + 0.25) and
    // 0.6 for the animal (0 - 0.2 + 0.8). A lift taken from the height alone would miss the last,
    // whose centre is off in z.
    for (const Case& c : cases) {
        const float lift = platform::desktop::lyingLiftFor(c.centre, c.size);
        const CuePose pose = evaluateCues(*animator, fistfall::cueTable(), now(), c.size.y, lift);
        // Where the look's corners go under the pose: rotate, then offset.
        const glm::mat4 frame = glm::translate(glm::mat4(1.0f), pose.offset) *
                                glm::mat4_cast(platform::quatFromEuler(pose.rotation));
        float lowest = 1e9f;
        float highest = -1e9f;
        // The three bits of corner pick the side on x, y and z: corner 5 is binary 101, so +x, -y,
        // +z.
        for (int corner = 0; corner < 8; ++corner) {
            const platform::Vec3 sign{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                      corner & 4 ? 0.5f : -0.5f};
            const glm::vec4 p = frame * glm::vec4(c.centre + sign * c.size, 1.0f);
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
        // The underside of the standing body, which is not the origin: for the centred body it is
        // at -1.
        const float feet = c.centre.y - 0.5f * c.size.y;
        EXPECT_NEAR(lowest, feet, 1e-4f) << c.what;
        EXPECT_NEAR(highest - lowest, c.size.z, 1e-4f) << c.what << ": lying flat, as deep as it is thick";
    }
}

// Opening eases in over a few frames from the frame it changed, both ways: a
// door swings about its hinge, a panel slides; an animator without it never slides.
TEST_F(AnimationCues, OpeningEasesInAndOutFromTheFrameItChanged) {
    // A negative strength means the animator has no such parameter, while 0 means it has one and
    // is closed. Callers can thus tell a thing that never opens from a shut one.
    EXPECT_LT(cueStrength(*animator, fistfall::cueTable(), Cue::Open, now()), 0.0f)
        << "no such parameter on the animator";
    // Setting it to false is enough to make the parameter exist, so the strength goes from
    // negative to 0.
    animator->setBool(params::IsOpen, false);
    EXPECT_EQ(cueStrength(*animator, fistfall::cueTable(), Cue::Open, now()), 0.0f);
    const std::uint64_t opened = world.time().frameCount();
    animator->setBool(params::IsOpen, true);
    float last = 0.0f;
    // The strength must grow on each of the 18 frames and be exactly 1 on the last, so a ramp that
    // fills up any sooner fails as well.
    for (std::uint64_t f = opened + 1; f <= opened + 18; ++f) {
        const float s = cueStrength(*animator, fistfall::cueTable(), Cue::Open, clockAt(f));
        EXPECT_GT(s, last) << f;
        last = s;
    }
    EXPECT_EQ(last, 1.0f) << "fully open after the ramp";
    const CuePose swung = evaluateCues(*animator, fistfall::cueTable(), clockAt(opened + 30));
    EXPECT_TRUE(swung.has(Cue::Open));
    EXPECT_FLOAT_EQ(swung.rotation.y, -90.0f) << "a quarter turn about its own upright";
    // Moves the world on so that the closing is stamped with a later frame than the opening. The
    // clocks above ran ahead to opened + 30 without the world following.
    world.runFrame(1.0 / 60.0);
    const std::uint64_t closed = world.time().frameCount();
    animator->setBool(params::IsOpen, false);
    EXPECT_GT(cueStrength(*animator, fistfall::cueTable(), Cue::Open, clockAt(closed + 9)), 0.0f)
        << "still closing";
    // Closing takes the same 18 frames: halfway, at 9, something is still showing, and here it
    // must be exactly 0, not merely small.
    EXPECT_EQ(cueStrength(*animator, fistfall::cueTable(), Cue::Open, clockAt(closed + 18)), 0.0f);
}

} // namespace
#endif
