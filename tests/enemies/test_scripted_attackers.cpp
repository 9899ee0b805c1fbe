// The scripted approaches: the walker's idles and walk, the jumper's leap, the
// runner's escape, and the hand-over to the melee enemy.
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "MemberSupport.h"
#include "enemies/EnemyJumpToTarget.h"
#include "enemies/EnemyWalkingToTarget.h"
#include "enemies/RunAndJumpFromPlayer.h"
#if FISTFALL_HAS_DESKTOP
#include "app/desktop/AnimationStateTable.h"
#include "platform/desktop/AnimationStates.h"
#include "platform/desktop/ModelLoader.h"
#endif

using namespace platform;
using enemy_testing::EnemyTest;
using enemy_testing::kFramesPerSecond;
using enemy_testing::KillCounters;
using enemy_testing::killCounters;

namespace {

const Vec3 kPlayerAt{-30.0f, 0.0f, 0.0f};

// Makes an empty object that serves only as a place to walk, leap or run to; callers wrap its
// address in a Ref.
GameObject& mark(EnemyTest& t, const char* name, Vec3 at) {
    GameObject& object = t.world().createObject(name);
    object.transform().setPosition(at);
    t.world().addToScene(object);
    return object;
}

struct Walker {
    GameObject* object;
    fistfall::EnemyWalkingToTarget* walk;
    fistfall::EnemyBasic* basic;
};

// Clones a walker facing -x (a yaw of -90 degrees) and wires both of its behaviours to the player
// by hand. No frame runs in here, so what the caller changes afterwards, such as MoveSpeed or
// distanceToPlayer, is in place before the first frame.
Walker placeWalker(EnemyTest& t, Vec3 at, Vec3 target, int animationList) {
    GameObject* object = t.clone("EnemyWalker", at, quatFromYaw(-90.0f));
    auto* walk = object->getBehaviour<fistfall::EnemyWalkingToTarget>();
    auto* basic = object->getBehaviour<fistfall::EnemyBasic>();
    walk->animationList = animationList;
    walk->player = Ref<Transform>(ObjectRef(t.player));
    walk->target = Ref<Transform>(ObjectRef(&mark(t, "WalkerTarget", target)));
    basic->player = ObjectRef(t.player);
    return {object, walk, basic};
}

// Runs each idle style for 8 s with the player out of sight. Styles 0 and 1 hold a pose, 2 to 4
// repeat an attack move and 7 does neither. The periods are a wait plus one tick at 50 frames a
// second: 3 s gives 150 + 1, 1.5 s gives 75 + 1 and 0.5 s gives 25 + 1.
TEST_F(EnemyTest, AWalkerIdlesInItsOwnWayAndPractisesBackToBack) {
    struct Case {
        int animationList;
        const char* pose;    // bool held while idle, or nullptr
        const char* trigger; // practice move, or nullptr
        int period;          // frames from one move to the next: its wait and the tick after it
    };
    const std::vector<Case> cases{
        {0, "IsWaiting", nullptr, 0},  {1, "IsSitting", nullptr, 0},    {2, nullptr, "AttackSpear", 151},
        {3, nullptr, "AttackBat", 76}, {4, nullptr, "AttackKnife", 26}, {7, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        const Walker w = placeWalker(*this, {0.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}, c.animationList);
        std::vector<int> moves;
        int seen = 0;
        for (int f = 0; f < 8 * kFramesPerSecond; ++f) {
            frames(1);
            const int count = c.trigger ? w.object->animator()->triggerCount(c.trigger) : 0;
            // Turns the running trigger count into frame numbers: each trigger beyond those
            // already seen is noted with its frame. For the spear this gives 0, 151 and 302 within
            // the 400 frames.
            for (; seen < count; ++seen) {
                moves.push_back(f);
            }
        }
        for (const char* pose : {"IsWaiting", "IsSitting"}) {
            // The null check comes first because a std::string must not be built from a null
            // pointer.
            EXPECT_EQ(w.object->animator()->getBool(pose), c.pose && std::string(c.pose) == pose)
                << c.animationList << " " << pose;
        }
        if (c.trigger) {
            ASSERT_GE(moves.size(), 2u) << c.animationList;
            EXPECT_EQ(moves[0], 0) << c.animationList << ": at once";
            for (std::size_t i = 1; i < moves.size(); ++i) {
                EXPECT_EQ(moves[i] - moves[i - 1], c.period) << c.animationList << " move " << i;
            }
        }
        EXPECT_EQ(w.object->transform().position(), Vec3(0.0f)) << c.animationList << ": idles in place";
        EXPECT_FALSE(w.basic->enabled());
    }
}

// The player appears exactly between two moves. The next tick therefore starts one more move and
// notices the player as well, and that move is cut short before it can clear isStabbing.
TEST_F(EnemyTest, AWalkerThatSeesThePlayerAsAMoveEndsFiresItOnceMoreAndStopsPractising) {
    const Walker w = placeWalker(*this, {0.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}, 4);
    frames(1);
    while (w.walk->isStabbing) {
        frames(1);
    }
    const int before = w.object->animator()->triggerCount("AttackKnife");
    placePlayer({-4.0f, 0.0f, 0.0f}); // within distanceToPlayer 5
    frames(1);
    EXPECT_TRUE(w.walk->isPlayerOnSight);
    EXPECT_EQ(w.object->animator()->triggerCount("AttackKnife"), before + 1);
    EXPECT_TRUE(w.walk->isStabbing) << "the stopped move leaves its flag set";
    // 150 frames cover more than five knife periods of 26, so practice that went on would raise
    // the count.
    frames(3 * kFramesPerSecond);
    EXPECT_EQ(w.object->animator()->triggerCount("AttackKnife"), before + 1);
}

// The walker starts 6 units from the player, inside its sight distance of 7, so it sets off in the
// first frame. Its target is 4 units from the player, within the MaxDist of 8 that the melee enemy
// needs to see them later.
TEST_F(EnemyTest, AWalkerWalksToItsTargetAndHandsOverToTheMeleeEnemy) {
    const Walker w =
        placeWalker(*this, kPlayerAt + Vec3(6.0f, 0.0f, 0.0f), kPlayerAt + Vec3(4.0f, 0.0f, 0.0f), 0);
    w.walk->MoveSpeed = 1.0f;
    w.walk->distanceToPlayer = 7.0f;
    w.basic->MaxDist = 8.0f;
    frames(1);
    EXPECT_TRUE(w.walk->isPlayerOnSight);
    EXPECT_FALSE(w.object->animator()->getBool("IsWaiting"));
    EXPECT_EQ(w.object->animator()->getFloat("MoveSpeed"), 1.0f);
    placePlayer({-60.0f, 0.0f, 0.0f}); // the walk goes on without them
    int handedOver = -1;
    // Starts at 1 because frame 0 ran above. A step is 1.0 / 50 = 0.02 units, so 1.9 units take 95
    // steps, frames 0 to 94.
    for (int f = 1; f < 3 * kFramesPerSecond && handedOver < 0; ++f) {
        frames(1);
        if (w.basic->enabled()) {
            handedOver = f;
        }
    }
    EXPECT_NEAR(handedOver, 94, 1) << "1.9 units to the arrival zone at 0.02 a step, the first in frame 0";
    EXPECT_FALSE(w.walk->enabled());
    EXPECT_LE(glm::distance(w.object->transform().position(), kPlayerAt + Vec3(4.0f, 0.0f, 0.0f)), 0.1f);
    EXPECT_TRUE(w.basic->isCoroAttack) << "its creation step ran in the hand-over frame";
    EXPECT_EQ(w.object->animator()->getFloat("MoveSpeed"), 0.0f);
    placePlayer(kPlayerAt);
    frames(kFramesPerSecond);
    EXPECT_TRUE(w.basic->isPlayerOnSight) << "now a melee enemy";
    EXPECT_LT(w.object->transform().position().x, kPlayerAt.x + 4.0f) << "that chases";
}

// A punch wakes a waiting or seated walker before it sees the player: the melee enemy
// that takes over chases, and the character plays its chase clip, not its idle pose.
TEST_F(EnemyTest, AWalkerWokenByAPunchDropsItsIdlePoseAndChasesInItsChaseClip) {
    for (const auto& [animationList, pose] : {std::pair{0, "IsWaiting"}, std::pair{1, "IsSitting"}}) {
        SetUp();
        // The player is 6 units off: beyond the walker's sight of 2, within the melee enemy's
        // MaxDist of 8. The target lies on the other side, at +10, so walking to it would raise x
        // while chasing the player lowers it.
        const Walker w = placeWalker(*this, kPlayerAt + Vec3(6.0f, 0.0f, 0.0f),
                                     kPlayerAt + Vec3(10.0f, 0.0f, 0.0f), animationList);
        w.walk->distanceToPlayer = 2.0f;
        w.basic->MaxDist = 8.0f;
        Animator& animator = *w.object->animator();
#if FISTFALL_HAS_DESKTOP
        const auto& table = fistfall::animationStates(FISTFALL_ASSETS_DIR).at("EnemyMeleeSpear");
        static const desktop::SkinnedModel model =
            desktop::loadModel(std::string(FISTFALL_ASSETS_DIR) + "/models/EnemyMeleeSpear.glb");
        desktop::AnimationPlayback playback;
        // Plays the clips on by the same 1/50 s as the world, after the tick that may have changed
        // the animator, so the weights follow its current values.
        auto frame = [&] {
            frames(1);
            playback.update(animator, table, model, 1.0f / kFramesPerSecond);
        };
        auto weightOf = [&](const char* clip) {
            float weight = 0.0f;
            for (const desktop::WeightedClip& c : playback.clips()) {
                weight += c.clip == model.clipIndex(clip) ? c.weight : 0.0f;
            }
            return weight;
        };
#else
        auto frame = [&] { frames(1); };
#endif
        for (int f = 0; f < kFramesPerSecond / 2; ++f) {
            frame();
        }
        ASSERT_TRUE(animator.getBool(pose)) << pose << ": idles, the player out of its sight";
        ASSERT_FALSE(w.basic->enabled()) << pose;
        volume("PlayerAttack", w.object->transform().position() + Vec3(0.0f, 1.0f, 0.0f), Vec3(0.5f));
        for (int f = 0; f < kFramesPerSecond; ++f) {
            frame();
        }
        EXPECT_TRUE(w.basic->enabled()) << pose;
        EXPECT_FALSE(w.walk->enabled()) << pose;
        EXPECT_FALSE(animator.getBool(pose)) << pose;
        EXPECT_EQ(animator.getFloat("MoveSpeed"), 1.0f) << pose;
        EXPECT_LT(w.object->transform().position().x, kPlayerAt.x + 5.0f) << pose << ": chases the player";
#if FISTFALL_HAS_DESKTOP
        EXPECT_FLOAT_EQ(weightOf("Sit") + weightOf("Wait"), 0.0f) << pose;
        EXPECT_GT(weightOf("Walk") + weightOf("Run"), 0.99f) << pose;
#endif
    }
}

// 15 units a second at 50 frames a second: 0.3 a step, twice the arrival zone.
TEST_F(EnemyTest, AWalkerThatOverstepsItsTargetTurnsBackEveryStepAndCanStillBeKilled) {
    // From 1.05 units out, steps of 0.3 leave 0.75, 0.45 and then 0.15. That is still outside the
    // arrival zone of 0.1, and the next step ends 0.15 beyond the target, so the walker swings
    // between these two points.
    const Vec3 target = kPlayerAt + Vec3(3.0f, 0.0f, 0.0f);
    const Walker w = placeWalker(*this, target + Vec3(1.05f, 0.0f, 0.0f), target, 0);
    w.walk->MoveSpeed = 15.0f;
    frames(10);
    float lastFacing = 0.0f;
    for (int f = 0; f < 2 * kFramesPerSecond; ++f) {
        frames(1);
        const float facing = w.object->transform().forward().x;
        // Facing is +1 or -1 along x, so a product of 1 means two steps the same way. The initial
        // 0 lets the first frame pass.
        ASSERT_NE(facing * lastFacing, 1.0f) << "turns back after every step, frame " << f;
        lastFacing = facing;
        ASSERT_NEAR(glm::distance(w.object->transform().position(), target), 0.15f, 1e-3f) << f;
    }
    ASSERT_FALSE(w.basic->enabled()) << "never arrives";
    clone("PlayerPistolBullet", w.object->transform().position() + Vec3(0.0f, 1.0f, 0.0f));
    frames(2);
    EXPECT_FALSE(w.walk->enabled());
    EXPECT_TRUE(w.basic->enabled());
    EXPECT_TRUE(w.basic->isDead) << "the bullet lands on the melee enemy that takes over";
    // After another second each counter must still be at one: the death counts once, although the
    // behaviours changed over as the bullet hit.
    frames(kFramesPerSecond);
    EXPECT_EQ(killCounters(), (KillCounters{1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(w.object->collider()->enabled());
}

// The wait of 0.5 s is 25 frames, so the first movement shows in frame 25, counted from 0. With
// the target on the spot there is nothing to fly, and the hand-over falls in that same frame.
TEST_F(EnemyTest, AJumperLeapsWhereItsTargetStoodAndLandsAsAMeleeEnemy) {
    struct Case {
        const char* what;
        Vec3 offset; // of the target from the jumper
        // Flight time in frames, rounded up: 1.43 * 50 = 71.5, so 72. Zero selects the checks for
        // a jumper that stays where it is.
        int flightFrames;
    };
    const std::vector<Case> cases{
        {"ten units off: about 1.43 s", {-10.0f, 0.0f, 0.0f}, 72},
        {"on the spot: hands over at once", {0.0f, 0.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        const Vec3 start = kPlayerAt + Vec3(20.0f, 0.0f, 0.0f);
        GameObject* object = clone("EnemyJumper", start, quatFromYaw(-90.0f));
        auto* jump = object->getBehaviour<fistfall::EnemyJumpToTarget>();
        auto* basic = object->getBehaviour<fistfall::EnemyBasic>();
        GameObject& target = mark(*this, "JumperTarget", start + c.offset);
        jump->Target = Ref<Transform>(ObjectRef(&target));
        jump->waitDuration = 0.5f;
        basic->player = ObjectRef(player);
        int leapt = -1;
        int landed = -1;
        for (int f = 0; f < 4 * kFramesPerSecond && landed < 0; ++f) {
            frames(1);
            // The first change of position marks the launch. The target moves aside only then, and
            // the landing is measured against its old spot, which shows the aim was fixed by
            // launch. On the spot nothing moves and leapt stays -1.
            if (leapt < 0 && object->transform().position() != start) {
                leapt = f;
                target.transform().setPosition(start + Vec3(0.0f, 0.0f, 5.0f)); // not followed
            }
            if (basic->enabled()) {
                landed = f;
            }
            if (landed < 0) {
                ASSERT_FALSE(object->collider()->enabled()) << c.what << ": flies without touching anything";
            }
        }
        ASSERT_GE(landed, 0) << c.what;
        if (c.flightFrames > 0) {
            EXPECT_EQ(leapt, 25) << c.what << ": after its wait";
            EXPECT_EQ(landed - leapt, c.flightFrames) << c.what << ": the frame after the last step";
            EXPECT_LT(glm::distance(object->transform().position(), start + c.offset), 0.2f) << c.what;
        } else {
            EXPECT_EQ(landed, 25) << c.what;
            EXPECT_EQ(object->transform().position(), start) << c.what;
        }
        EXPECT_TRUE(object->collider()->enabled()) << c.what;
        EXPECT_TRUE(jump->enabled()) << c.what << ": the jumper stays on with nothing to do";
        EXPECT_TRUE(basic->isCoroAttack) << c.what << ": created on landing";
    }
}

// The destination is 36 units from the start, on the side away from the player. The run there has
// two parts, 0.8 s on foot and then a leap.
TEST_F(EnemyTest, ARunnerRunsOffOnceAndStandsAtItsDestinationWhateverThePhysicsDid) {
    GameObject* object = clone("RunnerFromPlayer", kPlayerAt + Vec3(4.0f, 0.0f, 0.0f), quatFromYaw(-90.0f));
    auto* run = object->getBehaviour<fistfall::RunAndJumpFromPlayer>();
    run->player = ObjectRef(player);
    const Vec3 destination = kPlayerAt + Vec3(40.0f, 0.0f, 0.0f);
    run->endDestination = Ref<Transform>(ObjectRef(&mark(*this, "RunnerDestination", destination)));
    frames(1);
    ASSERT_TRUE(run->isCoroOn);
    // 4 units a second for 0.02 s is 0.08. The runner was cloned facing -x, so this step goes
    // toward the player.
    EXPECT_NEAR(object->transform().position().x, kPlayerAt.x + 4.0f - 4.0f * 0.02f, 1e-4f)
        << "the first step follows the old facing";
    EXPECT_NEAR(object->transform().forward().x, 1.0f, 1e-5f) << "then it turns to +x";
    // 0.8 s is 40 frames. Frame 0 has run, the loop covers 1 to 39, and the single frame after it
    // is number 40, where the leap must begin.
    const int beforeJump = static_cast<int>(0.8f * kFramesPerSecond);
    for (int f = 1; f < beforeJump; ++f) {
        frames(1);
        ASSERT_FALSE(run->isJumping) << f;
        ASSERT_NEAR(object->transform().forward().x, 1.0f, 1e-5f) << f;
        ASSERT_EQ(object->animator()->getFloat("MoveSpeed"), 1.0f) << f;
    }
    frames(1);
    EXPECT_TRUE(run->isJumping);
    EXPECT_TRUE(object->animator()->getBool("IsJumping"));
    EXPECT_GT(object->rigidBody()->velocity().x, 50.0f) << "the leap's push";
    frames(static_cast<int>(1.2f * kFramesPerSecond));
    EXPECT_FALSE(run->enabled());
    // Compared exactly, because the runner must stand on the destination itself and not just near
    // it. The check a second later allows 0.05, since the body may settle a little by then.
    EXPECT_EQ(object->transform().position(), destination);
    EXPECT_NEAR(object->transform().forward().x, -1.0f, 1e-5f);
    EXPECT_FALSE(object->animator()->getBool("IsJumping"));
    EXPECT_EQ(object->animator()->getFloat("MoveSpeed"), 0.0f);
    frames(kFramesPerSecond);
    EXPECT_LT(glm::distance(object->transform().position(), destination), 0.05f) << "and stays there";
}

} // namespace
