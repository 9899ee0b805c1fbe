// The second boss: its class-wide values, take-offs by health, the flight, the
// landing after three spear hits, sight and striking range, its death in the air,
// and its rider's throwing rhythm.
#include <vector>

#include "BossFixture.h"
#include "bosses/BossLevel2.h"
#include "bosses/BossLevel2RiderThrower.h"
#include "bosses/BossLevelScript.h"
#include "core/GameControl.h"
#include "story/Level1Script.h"

using namespace platform;
using boss_testing::BossTest;
using boss_testing::kFramesPerSecond;
using fistfall::BossLevel2;
using fistfall::BossLevel2RiderThrower;

namespace {

// Exercises the flying mount and its rider. The mount's phase, health and flight flag are static,
// and its creation step resets them, so most tests wake it first and then write the health that
// sends it into the air. Spear and bullet hits are volumes placed on its body wherever it
// currently is, and the tests step frames through climb, hover and descent. The rider reads the
// same static values, which lets its throwing be tested without a waking mount.
const char* const kArena = "bosses/second_boss.json";

// Runs the creation step before handing the mount back. Static values written before this call
// would be replaced by phase 0, health 180 and not flying.
BossLevel2& wake(BossTest& t) {
    t.start(kArena);
    auto* mount = t.object("Mount").getBehaviour<BossLevel2>();
    mount->setEnabled(true);
    t.frames(1);
    return *mount;
}

BossLevel2RiderThrower& riderOf(BossTest& t) {
    return *t.object("Mount/Rider").getBehaviour<BossLevel2RiderThrower>();
}

// A spear thrown by the player reaching the mount's body.
void spear(BossTest& t, const BossLevel2& mount) {
    // The position is read at the moment of the throw, because the mount moves. A hit lands during
    // the frame's step, so what the mount does in answer may need one more frame from the caller.
    t.volume("PlayerSpearThrow", mount.transform().position() + Vec3(0.0f, 0.8f, 0.0f), Vec3(0.5f));
    t.frames(1);
}

TEST_F(BossTest, TheMountsClassWideValuesStayAsLeftUntilItWakes) {
    start(kArena);
    // Values such as an earlier fight could leave behind, differing from the ones the mount sets
    // on waking.
    BossLevel2::phase = 3;
    BossLevel2::health = 12.0f;
    BossLevel2::isFlying = true;
    GameObject& mountObject = object("Mount");
    // Off the ground height and off the plane, so that the pull back to y = -1.75 and z = 0 can be
    // seen after waking.
    mountObject.transform().setPosition({3.0f, 0.4f, 0.5f});
    frames(kFramesPerSecond);
    EXPECT_EQ(BossLevel2::phase, 3) << "asleep: nothing resets them";
    EXPECT_TRUE(BossLevel2::isFlying);
    mountObject.getBehaviour<BossLevel2>()->setEnabled(true);
    frames(2);
    EXPECT_EQ(BossLevel2::phase, 0);
    EXPECT_FLOAT_EQ(BossLevel2::health, 180.0f);
    EXPECT_FALSE(BossLevel2::isFlying);
    const Vec3 at = mountObject.transform().position();
    EXPECT_FLOAT_EQ(at.y, -1.75f) << "held at its ground height";
    EXPECT_NEAR(at.z, 0.0f, 1e-5f) << "held on the plane";
    EXPECT_FLOAT_EQ(object("Canvas/BossHealth").widget()->value(), 180.0f);
}

TEST_F(BossTest, TheMountTakesOffAtEachHealthThresholdAndSeveralAtOnceWhenHealthFallsAcrossThem) {
    struct Case {
        float health;
        int phase;
        bool flying;
        float moveSpeed;
    };
    // Take-offs come at 150, 100 and 30, and the flying speed is 4 times the phase. A fall from
    // 180 to 30 passes all three, so a single frame leads straight to phase 3 and speed 12.
    const std::vector<Case> cases{
        {151.0f, 0, false, 2.0f}, {150.0f, 1, true, 4.0f}, {100.0f, 2, true, 8.0f}, {30.0f, 3, true, 12.0f}};
    for (const Case& c : cases) {
        BossLevel2& mount = wake(*this);
        BossLevel2::health = c.health;
        frames(1);
        EXPECT_EQ(BossLevel2::phase, c.phase) << c.health;
        EXPECT_EQ(BossLevel2::isFlying, c.flying) << c.health;
        // The flag is true for as long as the mount is on the ground, not just while it comes
        // down.
        EXPECT_EQ(mount.isLanding, !c.flying) << c.health;
        EXPECT_FLOAT_EQ(mount.MoveSpeed, c.moveSpeed) << c.health;
        if (c.flying) {
            frames(kFramesPerSecond);
            EXPECT_GT(mount.transform().position().y, 0.0f) << c.health << ": climbing";
        }
    }
}

TEST_F(BossTest, ThreeSpearHitsOfAFlightBringTheMountDownAndBulletsDoNot) {
    BossLevel2& mount = wake(*this);
    BossLevel2::health = 150.0f;
    frames(1);
    // Five seconds outlast the climb, so the mount is level when the hits begin.
    frames(5 * kFramesPerSecond);
    EXPECT_NEAR(mount.rb->velocity().y, 0.0f, 1e-4f) << "hovering";
    const float hoverHeight = mount.transform().position().y;
    EXPECT_GT(hoverHeight, 4.0f);
    // Four bullets, one more than the spears needed, would bring the mount down if they counted.
    // They cost 6 each, 150 - 24 = 126, which stays above the next take-off at 100.
    for (int i = 0; i < 4; ++i) {
        volume("PlayerShotgunBullet", mount.transform().position() + Vec3(0.0f, 0.8f, 0.0f), Vec3(0.5f));
        frames(1);
    }
    EXPECT_FLOAT_EQ(BossLevel2::health, 126.0f);
    EXPECT_TRUE(BossLevel2::isFlying) << "bullets hurt but do not bring it down";
    spear(*this, mount);
    spear(*this, mount);
    EXPECT_EQ(mount.numOfHitWhenFlying, 2);
    EXPECT_TRUE(BossLevel2::isFlying);
    volume("PlayerSpearThrow", mount.transform().position() + Vec3(0.0f, 0.8f, 0.0f), Vec3(0.5f));
    // The third hit lands in a step; the descent starts in the frame tick after it.
    frames(2);
    EXPECT_FALSE(BossLevel2::isFlying);
    EXPECT_FALSE(mount.isLanding);
    EXPECT_EQ(mount.numOfHitWhenFlying, 0);
    // Landing takes time: the speed falls back to 2 during the descent and rises to the phase's
    // ground speed once the mount is down.
    EXPECT_FLOAT_EQ(mount.MoveSpeed, 2.0f);
    // Three spears at 5 each: 126 - 15 = 111, still above 100, so the phase stays 1.
    EXPECT_FLOAT_EQ(BossLevel2::health, 111.0f);
    frames(4 * kFramesPerSecond + 2);
    EXPECT_TRUE(mount.isLanding);
    EXPECT_FLOAT_EQ(mount.MoveSpeed, 4.0f) << "the ground speed of phase 1";
    EXPECT_FLOAT_EQ(mount.transform().position().y, -1.75f);
    EXPECT_EQ(BossLevel2::phase, 1);
}

TEST_F(BossTest, SpearHitsDuringTheClimbCountUntilTheClimbEnds) {
    BossLevel2& mount = wake(*this);
    BossLevel2::health = 150.0f;
    // One second in, the mount is still climbing.
    frames(kFramesPerSecond);
    spear(*this, mount);
    spear(*this, mount);
    EXPECT_EQ(mount.numOfHitWhenFlying, 2);
    frames(3 * kFramesPerSecond);
    EXPECT_EQ(mount.numOfHitWhenFlying, 0) << "reset when the climb ends";
    // Without the reset this would be the third hit and bring the mount down; with it the count is
    // 1 and the flight goes on.
    spear(*this, mount);
    frames(2);
    EXPECT_EQ(mount.numOfHitWhenFlying, 1);
    EXPECT_TRUE(BossLevel2::isFlying);
}

TEST_F(BossTest, TheMountLosesThePlayerAtExactlyMaxDistAndStrikesAtExactlyAttackRadius) {
    struct Case {
        const char* what;
        float distance, maxDist, attackRadius, moveSpeed;
        bool seen, moved, attacking;
    };
    // The two limits differ at equality: a player 5 away with MaxDist 5 is not seen, while one 2
    // away with attackRadius 2 is struck. In the last two rows a speed of 0 keeps the mount from
    // changing the distance under test.
    const std::vector<Case> cases{
        {"at MaxDist", 5.0f, 5.0f, 1.0f, 2.0f, false, false, false},
        {"within MaxDist", 5.0f, 5.5f, 1.0f, 2.0f, true, true, false},
        {"at attackRadius", 2.0f, 10.0f, 2.0f, 0.0f, true, false, true},
        {"beyond attackRadius", 2.5f, 10.0f, 2.0f, 0.0f, true, false, false},
    };
    for (const Case& c : cases) {
        start(kArena);
        auto& mount = *object("Mount").getBehaviour<BossLevel2>();
        mount.MaxDist = c.maxDist;
        mount.attackRadius = c.attackRadius;
        mount.MoveSpeed = c.moveSpeed;
        // The player is put at the mount's ground height, so the distance lies along x alone.
        object("Player").transform().setPosition({-c.distance, -1.75f, 0.0f});
        mount.setEnabled(true);
        frames(1);
        EXPECT_EQ(mount.isPlayerOnSight, c.seen) << c.what;
        EXPECT_EQ(mount.transform().position().x < 0.0f, c.moved) << c.what;
        EXPECT_EQ(mount.isAttacking, c.attacking) << c.what;
        // The walking animation follows sight and attack, not actual movement: in the last row the
        // mount has speed 0 and still shows 1.
        EXPECT_FLOAT_EQ(mount.object().animator()->getFloat("MoveSpeed"),
                        c.seen && !c.attacking ? 1.0f : 0.0f)
            << c.what;
    }
}

TEST_F(BossTest, TheMountStrikesAfterItsWindUpWithItsWeaponOnForTheWindow) {
    BossLevel2& mount = wake(*this);
    object("Player").transform().setPosition({-2.0f, -1.75f, 0.0f});
    const Collider& weapon = *mount.weapon->collider();
    // The waits follow one strike in order: wind-up with the weapon off, weapon on, weapon off
    // again, then recovery until the attack flag drops.
    ASSERT_TRUE(runUntil([&] { return mount.isAttacking; }, kFramesPerSecond));
    EXPECT_FALSE(weapon.enabled());
    ASSERT_TRUE(runUntil([&] { return weapon.enabled(); }, kFramesPerSecond));
    EXPECT_EQ(mount.object().animator()->triggerCount("Attack"), 1);
    ASSERT_TRUE(runUntil([&] { return !weapon.enabled(); }, kFramesPerSecond));
    EXPECT_TRUE(mount.isAttacking) << "recovering";
    ASSERT_TRUE(runUntil([&] { return !mount.isAttacking; }, 2 * kFramesPerSecond));
}

TEST_F(BossTest, TheFlyingMountTurnsAtTheBorderButKilledInTheAirFliesOnThroughIt) {
    for (const bool killed : {false, true}) {
        BossLevel2& mount = wake(*this);
        BossLevel2::health = 150.0f;
        // Past the end of the climb, when the mount is on its way west.
        frames(4 * kFramesPerSecond + 5);
        ASSERT_LT(mount.transform().forward().x, -0.99f) << "flying west";
        if (killed) {
            // A shotgun bullet takes 6, so 3 is enough for one hit to kill it in flight.
            BossLevel2::health = 3.0f;
            volume("PlayerShotgunBullet", mount.transform().position() + Vec3(0.0f, 0.8f, 0.0f), Vec3(0.5f));
            frames(2);
            ASSERT_TRUE(mount.isDead);
        }
        // Long enough to reach the border in both cases. The live mount turns there on contact;
        // the dead one has its collider off, so nothing turns it.
        frames(3 * kFramesPerSecond);
        const float x = mount.transform().position().x;
        if (killed) {
            EXPECT_LT(mount.transform().forward().x, -0.99f) << "no turn with its collider off";
            EXPECT_LT(x, -22.0f) << "flew on through the west border";
            EXPECT_TRUE(mount.object().animator()->getBool("IsDying"));
        } else {
            EXPECT_GT(mount.transform().forward().x, 0.99f) << "turned back east";
            EXPECT_GT(x, -20.0f);
        }
    }
}

TEST_F(BossTest, TheMountsDeathCountsOnceInTheLifetimeLevelAndDirectorCountsAndTheRiderDiesWithIt) {
    BossLevel2& mount = wake(*this);
    // Past its last take-off, on the ground.
    BossLevel2::phase = 3;
    // A spear takes 5, which leaves exactly 0. With phase already 3, this low health causes no
    // take-off first.
    BossLevel2::health = 5.0f;
    spear(*this, mount);
    frames(1);
    EXPECT_TRUE(mount.isDead);
    EXPECT_FALSE(mount.coll->enabled());
    // A further second, so that a death reported again on later frames would raise the counts
    // above 1.
    frames(kFramesPerSecond);
    EXPECT_EQ(fistfall::GameControl::killCount, 1);
    EXPECT_EQ(fistfall::GameControl::levelKillCount, 1);
    EXPECT_EQ(fistfall::BossLevel2Script::boss2KillCount, 1);
    EXPECT_EQ(fistfall::Level1Script::level1KillCount, 0) << "a boss is no ordinary kill";
    EXPECT_FALSE(riderOf(*this).enabled());
    EXPECT_TRUE(object("Mount/Rider").animator()->getBool("IsDying"));
    EXPECT_FLOAT_EQ(mount.transform().position().y, -1.75f) << "died standing: still held on the ground";
}

TEST_F(BossTest, TheHintPlaysOnceAtTheFirstSpearHitOfTheFirstFlight) {
    BossLevel2& mount = wake(*this);
    Widget& speaker = *object("DialogueBox/Box/Name").widget();
    BossLevel2::health = 150.0f;
    frames(kFramesPerSecond);
    EXPECT_EQ(speaker.text, "") << "no hint before a spear hits";
    spear(*this, mount);
    frames(1);
    EXPECT_EQ(speaker.text, "Rider");
    EXPECT_TRUE(mount.isFirstDialogue);
    // Blanked so that a replay at a later hit would be seen.
    speaker.text.clear();
    // With the hit before them these make three within the climb, before its end would reset the
    // count, so the mount comes down.
    spear(*this, mount);
    spear(*this, mount);
    frames(5 * kFramesPerSecond);
    ASSERT_TRUE(mount.isLanding) << "down after three hits";
    // Sends the landed mount into its second flight, where the next spear is again a first hit.
    BossLevel2::health = 100.0f;
    frames(kFramesPerSecond);
    ASSERT_EQ(BossLevel2::phase, 2);
    spear(*this, mount);
    frames(1);
    EXPECT_EQ(mount.numOfHitWhenFlying, 1);
    EXPECT_EQ(speaker.text, "") << "later first hits do not replay it";
}

// A rider on its own: one throw every wait plus half a second plus one frame.
TEST_F(BossTest, TheRiderThrowsFasterInTheAirAndInLaterPhases) {
    struct Case {
        int phase;
        bool flying;
        float wait;
    };
    // At the same phase the wait is shorter in the air than on the ground, for example 8 s against
    // 4.5 s in phase 2.
    const std::vector<Case> cases{{0, false, 10.0f}, {1, false, 9.0f}, {1, true, 6.0f}, {2, false, 8.0f},
                                  {2, true, 4.5f},   {3, false, 7.0f}, {3, true, 3.0f}};
    for (const Case& c : cases) {
        start(kArena);
        // The arena's mount stays asleep, so the values set here hold throughout. Health must be
        // above 0, since the rider would take 0 for a dead mount.
        BossLevel2::health = 180.0f;
        BossLevel2::phase = c.phase;
        BossLevel2::isFlying = c.flying;
        GameObject* rider = clone("BossLevel2Rider", {5.0f, 0.0f, 0.0f});
        ASSERT_NE(rider, nullptr);
        const Animator& anim = *rider->animator();
        std::vector<int> throwFrames;
        int spears = 0;
        // The limit leaves room for the slowest case: with a 10 s wait the third throw comes at
        // about 31 s.
        for (int f = 0; f < 40 * kFramesPerSecond && throwFrames.size() < 3; ++f) {
            const int before = anim.triggerCount("Throw");
            const int spearsBefore = countNamed("RiderSpear");
            frames(1);
            if (anim.triggerCount("Throw") > before) {
                throwFrames.push_back(f);
            }
            spears += std::max(0, countNamed("RiderSpear") - spearsBefore);
        }
        ASSERT_EQ(throwFrames.size(), 3u) << c.phase << (c.flying ? " flying" : "");
        // Taken between the second and third throws, so the start-up before the first one does not
        // enter into it. In phase 0 it should be 10 + 0.5 + 0.02 = 10.52 s, within about one
        // frame.
        const float interval = static_cast<float>(throwFrames[2] - throwFrames[1]) / kFramesPerSecond;
        EXPECT_NEAR(interval, c.wait + 0.5f + 1.0f / kFramesPerSecond, 0.021f)
            << c.phase << (c.flying ? " flying" : "");
        // The loop ends on the third trigger, half a second before that throw's spear appears, so
        // two clones are what can be relied on.
        EXPECT_GE(spears, 2) << "each throw clones its weapon half a second after the trigger";
    }
}

TEST_F(BossTest, TheRiderWaitsForItsMountToWake) {
    start(kArena);
    // Left by the program's start: a health of 0, which would read as a dead mount.
    frames(3 * kFramesPerSecond);
    const Animator& anim = *object("Mount/Rider").animator();
    EXPECT_FALSE(anim.getBool("IsDying"));
    EXPECT_FALSE(riderOf(*this).isThrowing);
    object("Mount").getBehaviour<BossLevel2>()->setEnabled(true);
    frames(2);
    EXPECT_TRUE(riderOf(*this).isThrowing);
    // The full ground wait of phase 0, so the rider's timer has begun from the values the mount
    // set on waking.
    EXPECT_FLOAT_EQ(riderOf(*this).timerThrow, 10.0f);
    EXPECT_FALSE(anim.getBool("IsDying"));
}

} // namespace
