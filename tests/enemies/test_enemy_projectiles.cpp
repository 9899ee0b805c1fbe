// Enemy hit volumes and projectiles: flying attacks, rocks, obstacles, thrown
// weapons, hazards, and the effects that remove themselves.
#include "EnemyFixture.h"

#include <glm/geometric.hpp>

#include "enemies/AttackSpawner.h"
#include "enemies/EnemyAttackTrigger.h"
#include "enemies/EnemyThrowObject.h"
#include "enemies/ImpactOnPlayer.h"
#include "enemies/ObstacleThrowObject.h"
#include "enemies/ProjectileAttackToTarget.h"
#include "player/ObjectHandler.h"
#include "world/DestroyOverTime.h"

using namespace platform;
using enemy_testing::EnemyTest;
using enemy_testing::kFramesPerSecond;

namespace {

const Vec3 kPlayerAt{-30.0f, 0.0f, 0.0f};

// Frames after which `object` was still there, counted until it is gone.
int framesAlive(EnemyTest& t, ObjectRef object, int limit) {
    // Steps the world one frame at a time and does not count the frame in which the object goes.
    // With a limit of 100, an effect of 0.4 s gives 20.
    int alive = 0;
    while (alive < limit) {
        t.frames(1);
        // The handle turns false once the object is destroyed; a raw pointer could not be asked
        // that.
        if (!object) {
            return alive;
        }
        ++alive;
    }
    // Reaching the limit means the object is still there, so callers pass a limit above the count
    // they expect.
    return alive;
}

TEST_F(EnemyTest, AFlyingAttackThatMissesLivesExactlyItsTime) {
    for (const float lifetime : {0.5f, 1.0f, 2.0f}) {
        SetUp();
        // Far from the player, flying away from it.
        GameObject* bullet = clone("EnemyBullet", {10.0f, 1.0f, 0.0f}, quatFromYaw(90.0f));
        ASSERT_NE(bullet, nullptr);
        // Changed before the first frame runs, so the countdown uses this value and not the
        // authored one.
        bullet->getBehaviour<fistfall::AttackSpawner>()->time = lifetime;
        const ObjectRef handle(bullet);
        const double created = world().time().time() + enemy_testing::kStep; // its creation step's frame
        // At 50 frames a second the three lifetimes give 25, 50 and 100 frames, all far below the
        // limit of 500.
        const int alive = framesAlive(*this, handle, 10 * kFramesPerSecond);
        // Seen at the end of its first frame and of every frame until `time`
        // seconds after that frame's creation step; gone at the end of that one.
        EXPECT_EQ(alive, static_cast<int>(lifetime * kFramesPerSecond)) << lifetime;
        EXPECT_NEAR(world().time().time() - created, lifetime, 1e-4) << lifetime;
    }
}

TEST_F(EnemyTest, AFlyingAttackFliesAlongItsFacingAndVanishesOnThePlayerWithOneEffect) {
    // Starts 4 units from the player and faces along +x, towards them. At 12 units a second it
    // needs about a third of a second, or 17 frames, to arrive.
    GameObject* bullet = clone("EnemyBullet", kPlayerAt + Vec3(-4.0f, 1.0f, 0.0f), quatFromYaw(90.0f));
    const ObjectRef handle(bullet);
    // Two frames are enough for the speed to be set, yet far too few to reach the player.
    frames(2);
    ASSERT_TRUE(handle);
    EXPECT_NEAR(glm::distance(bullet->rigidBody()->velocity(), Vec3(12.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
    // This call also runs the second in which the hit happens, so the two checks after it depend
    // on it coming first.
    EXPECT_EQ(mostSeen("EnemyHitEffect", kFramesPerSecond), 1);
    EXPECT_FALSE(handle) << "destroyed at the hit, long before its 2 s";
    EXPECT_EQ(hits().count("EnemyPistolBullet"), 1);
}

TEST_F(EnemyTest, AnAttackTriggerGoesQuietAtItsFirstTouchOfThePlayerOrTheGround) {
    struct Case {
        const char* what;
        std::vector<Vec3> path; // where the volume goes, a few frames at each stop
        int playerHits;
    };
    // High above both the player and the ground. A stop here between two others ends one contact
    // before the next begins.
    const Vec3 clear{-30.0f, 5.0f, 0.0f};
    const Vec3 onPlayer = kPlayerAt + Vec3(0.0f, 1.0f, 0.0f);
    const Vec3 inFloor{-24.0f, 0.0f, 0.0f};
    const std::vector<Case> cases{
        {"player, then ground: stays off", {clear, onPlayer, clear, inFloor, clear, onPlayer}, 1},
        {"ground first: never hurts", {clear, inFloor, clear, onPlayer}, 0},
        {"untouched: still live", {clear, clear}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject& hit = volume("EnemyChargerAttack", c.path.front(), Vec3(0.6f));
        // The behaviour is created by name and the cast checks nothing, so the name and the type
        // must be changed together.
        auto& trigger = static_cast<fistfall::EnemyAttackTrigger&>(hit.addBehaviour("EnemyAttackTrigger"));
        for (const Vec3& stop : c.path) {
            hit.transform().setPosition(stop);
            // Moving the volume touches nothing by itself; the contact is found when frames run at
            // the new place.
            frames(3);
        }
        // In the first case the path returns to the player after the ground, so a trigger that
        // came back on would count 2.
        EXPECT_EQ(hits().count("EnemyChargerAttack"), c.playerHits) << c.what;
        // The expected state is taken from the case's label, so the text here and in the table
        // have to match.
        EXPECT_EQ(trigger.coll->enabled(), std::string(c.what) == "untouched: still live") << c.what;
    }
}

TEST_F(EnemyTest, AHazardShowsAnEffectAtEveryEntryOfThePlayer) {
    GameObject& hazard = volume("EnemySeaMonster", {-40.0f, 1.0f, 0.0f}, Vec3(1.0f));
    auto& impact = static_cast<fistfall::ImpactOnPlayer&>(hazard.addBehaviour("ImpactOnPlayer"));
    impact.impact = world().templateNamed("EnemyHitEffect");
    frames(1);
    // Three visits, because a hazard that worked only once would pass the first.
    for (int entry = 1; entry <= 3; ++entry) {
        placePlayer({-40.0f, 0.0f, 0.0f});
        frames(2);
        // Two frames inside the volume still give one effect: it answers to the entry, not to the
        // stay.
        EXPECT_EQ(countNamed("EnemyHitEffect"), 1) << "entry " << entry;
        // The player has to leave, or the next placement would not be a new entry.
        placePlayer(kPlayerAt);
        frames(kFramesPerSecond); // the effect removes itself meanwhile
        EXPECT_EQ(countNamed("EnemyHitEffect"), 0) << "entry " << entry;
    }
    EXPECT_EQ(hits().count("EnemySeaMonster"), 3);
    EXPECT_TRUE(hazard.collider()->enabled()) << "the hazard itself is not changed";
}

TEST_F(EnemyTest, ARockLandsWhereThePlayerStoodAtTheThrowAndExpiresAfterItsDuration) {
    const Vec3 launch = kPlayerAt + Vec3(10.0f, 0.0f, 0.0f);
    // The yaw turns it to face -x, towards the player 10 units away.
    GameObject* rock = clone("EnemyRock", launch, quatFromYaw(-90.0f));
    const ObjectRef handle(rock);
    auto* lob = rock->getBehaviour<fistfall::EnemyThrowObject>();
    EXPECT_EQ(&lob->Target->object(), player) << "aims at the player, looked up when cloned";
    frames(1);                                       // thrown: the lob takes the player's spot now
    placePlayer(kPlayerAt + Vec3(0.0f, 0.0f, 6.0f)); // and walks away
    // With the frame above this makes 100 frames, two seconds after the throw, which is enough for
    // the lob to come down.
    frames(2 * kFramesPerSecond - 1);
    ASSERT_TRUE(handle) << "lives its 3 s";
    // Lands on the spot, a little beyond it along the throw (no snap at the end).
    const Vec3 landed = rock->transform().position();
    EXPECT_LT(glm::distance(landed, kPlayerAt), 0.2f);
    // The throw goes towards -x, so a landing beyond the spot has a smaller x than the player had.
    EXPECT_LE(landed.x, kPlayerAt.x);
    EXPECT_EQ(hits().count("EnemyThrowObjectRock"), 0);
    // Two of its three seconds have passed.
    EXPECT_EQ(framesAlive(*this, handle, 2 * kFramesPerSecond), kFramesPerSecond)
        << "destroyed 3 s after its creation step";
}

TEST_F(EnemyTest, ARockThatHitsThePlayerVanishesWithOneEffect) {
    GameObject* rock = clone("EnemyRock", kPlayerAt + Vec3(6.0f, 0.0f, 0.0f));
    const ObjectRef handle(rock);
    // Two seconds cover the whole flight over 6 units, and end a second before the rock would
    // expire without a hit.
    EXPECT_EQ(mostSeen("EnemyHitEffect", 2 * kFramesPerSecond), 1);
    EXPECT_FALSE(handle) << "destroyed at the hit, before its 3 s";
    EXPECT_EQ(hits().count("EnemyThrowObjectRock"), 1);
}

TEST_F(EnemyTest, AnObstacleThatHitsThePlayerLeavesAnEffectAndFliesOn) {
    GameObject& aim = world().createObject("ObstacleTarget");
    // Behind the player as seen from the launch point, so the obstacle must pass through them to
    // get there.
    aim.transform().setPosition(kPlayerAt + Vec3(6.5f, 0.5f, 0.0f));
    world().addToScene(aim);
    // 8 units at 45 degrees: 1.5 units in, the box passes through the player's upper body.
    GameObject* obstacle = clone("ThrownObstacle", kPlayerAt + Vec3(-1.5f, 0.5f, 0.0f));
    auto* lob = obstacle->getBehaviour<fistfall::ObstacleThrowObject>();
    // Given before the first frame, so the arc is worked out towards this object.
    lob->Target = Ref<Transform>(&aim);
    EXPECT_EQ(mostSeen("EnemyHitEffect", 2 * kFramesPerSecond), 1);
    EXPECT_EQ(hits().count("Obstacle"), 1);
    ASSERT_TRUE(ObjectRef(obstacle)) << "never destroyed by itself";
    // Ending at the aim, 6.5 units past the player, shows that the hit did not cut the flight
    // short.
    EXPECT_LT(glm::distance(obstacle->transform().position(), aim.transform().position()), 0.2f)
        << "finished its arc";
}

TEST_F(EnemyTest, AThrownWeaponStopsOnTheGroundAndShowsItsHandle) {
    GameObject* spear = clone("ThrownSpear", {-20.0f, 4.0f, 4.0f});
    const ObjectRef handle(spear);
    auto* thrown = spear->getBehaviour<fistfall::ProjectileAttackToTarget>();
    // Shortens the wait: the last check can then follow the spear to its end within 100 frames in
    // all.
    thrown->duration = 2.0f;
    GameObject* pickPoint = spear->findChild("Handle");
    ASSERT_NE(pickPoint, nullptr);
    frames(1);
    const Vec3 target{-20.0f, 0.0f, 0.0f};
    // Four down and four along z, so about 5.7 units to go. At 10 units a second it lands after
    // some 29 frames, well inside the 50 run below.
    const Vec3 towards = glm::normalize(target - Vec3(-20.0f, 4.0f, 4.0f));
    EXPECT_NEAR(glm::distance(spear->transform().forward(), towards), 0.0f, 1e-5f) << "faces the target";
    EXPECT_NEAR(glm::distance(spear->rigidBody()->velocity(), towards * 10.0f), 0.0f, 1e-3f);
    EXPECT_FALSE(pickPoint->activeSelf()) << "no handle in flight";
    frames(kFramesPerSecond);
    EXPECT_TRUE(pickPoint->activeSelf()) << "landed";
    EXPECT_EQ(pickPoint->tag(), "HandleTrigger");
    EXPECT_EQ(spear->rigidBody()->velocity(), Vec3(0.0f));
    EXPECT_TRUE(spear->collider()->enabled()) << "the player holds nothing";
    // Taken after the landing, then compared exactly ten frames later: the spear must not slide or
    // sink.
    const Vec3 rest = spear->transform().position();
    frames(10);
    EXPECT_EQ(spear->transform().position(), rest);
    // 1 + 50 + 10 = 61 frames have gone by, so 39 of the 100 are left. Any frames added above must
    // be added to this sum.
    EXPECT_EQ(framesAlive(*this, handle, 2 * kFramesPerSecond),
              2 * kFramesPerSecond - (1 + kFramesPerSecond + 10))
        << "destroyed 2 s after its creation step";
}

TEST_F(EnemyTest, AThrownWeaponThatLandsWhileThePlayerHoldsSomethingSwitchesItsColliderOff) {
    // Set before the spear flies, so it already holds at the landing. It is the only difference
    // that matters from the test above, where the collider stays on.
    fistfall::ObjectHandler::isPicked = true;
    GameObject* spear = clone("ThrownSpear", {-20.0f, 4.0f, 4.0f});
    frames(kFramesPerSecond);
    EXPECT_TRUE(spear->findChild("Handle")->activeSelf()) << "the handle still shows";
    EXPECT_EQ(spear->rigidBody()->velocity(), Vec3(0.0f));
    EXPECT_FALSE(spear->collider()->enabled());
}

TEST_F(EnemyTest, AnEffectRemovesItselfAfterItsDuration) {
    struct Case {
        float duration;
        int framesSeen; // frame ends at which it still exists
    };
    // A duration of 0 removes the effect within its very first frame, so it is not seen at the end
    // of any. The cases share one world, as each effect is gone before the next is made.
    for (const Case& c : {Case{0.0f, 0}, Case{0.4f, 20}, Case{1.0f, 50}}) {
        GameObject& effect = world().createObject("Effect");
        auto& timer = static_cast<fistfall::DestroyOverTime&>(effect.addBehaviour("DestroyOverTime"));
        // Set before the object joins the scene, so the timer never runs with another value.
        timer.duration = c.duration;
        world().addToScene(effect);
        EXPECT_EQ(framesAlive(*this, ObjectRef(&effect), 100), c.framesSeen) << c.duration;
    }
}

} // namespace
