// The first boss: its two phases and their cycles, its stun rhythm, the damage it
// takes, its death report, its dash's end at the border, and its spinning projectile.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "BossFixture.h"
#include "bosses/Boss1SpecialAttack1.h"
#include "bosses/BossLevel1.h"
#include "bosses/BossLevelScript.h"
#include "core/GameControl.h"

using namespace platform;
using boss_testing::BossTest;
using boss_testing::kFramesPerSecond;
using fistfall::BossLevel1;

namespace {

// Drives the first boss through its fight and watches it from outside, by its public state, its
// animator and the clones it makes. The wake helper loads a fresh arena, shortens the timings and
// enables the boss, and the tests then step frames until a state appears or a limit runs out. Hits
// are trigger volumes placed inside the boss's body, so damage and death go through real contacts.
// The last two tests leave the boss asleep and follow its projectile alone.
const char* const kArena = "bosses/first_boss.json";

// The boss of the arena, woken with short timings, its creation step run.
BossLevel1& wake(BossTest& t, int normalAttackCount = 1) {
    // Loading the arena again replaces the world, so a boss reference from an earlier call must
    // not be used after this one.
    t.start(kArena);
    auto* boss = t.object("Boss").getBehaviour<BossLevel1>();
    // The values go in while the boss is still asleep, so its creation step and first attack
    // already work with them.
    boss->normalAttackCount = normalAttackCount;
    boss->MoveSpeed = 3.0f;
    boss->normalAttackDuration = 0.2f;
    boss->weaponTriggeredDuration = 0.1f;
    boss->timeNextNormalAttack = 0.4f;
    boss->specialAttackDuration = 0.2f;
    boss->timeNextSpecialAttack = 0.2f;
    boss->specialAttackDuration2 = 0.2f;
    boss->timeNextSpecialAttack2 = 1.0f;
    boss->stunDuration = 1.0f;
    boss->setEnabled(true);
    t.frames(1);
    return *boss;
}

// Adds up the running trigger counts of the three variants, so the total does not depend on which
// one the boss picked.
int normalAttacks(const Animator& a) {
    return a.triggerCount("NormalAttack1") + a.triggerCount("NormalAttack2") +
           a.triggerCount("NormalAttack3");
}

TEST_F(BossTest, TheFirstBossStartsInCombatWithFullHealthShownOnItsBar) {
    BossLevel1& boss = wake(*this);
    const Animator& anim = *boss.object().animator();
    EXPECT_TRUE(anim.getBool("IsCombat"));
    EXPECT_FLOAT_EQ(anim.getFloat("CombatMoveSpeed"), 1.0f);
    EXPECT_FLOAT_EQ(boss.health, 100.0f);
    EXPECT_EQ(boss.beforeStunned, 4);
    EXPECT_EQ(boss.specialAttackType, 1);
    // The bar is compared after a further frame, here and below, to give it a tick in which to
    // take over the health.
    frames(1);
    EXPECT_FLOAT_EQ(object("Canvas/BossHealth").widget()->value(), 100.0f);
    boss.health = 42.5f;
    frames(1);
    EXPECT_FLOAT_EQ(object("Canvas/BossHealth").widget()->value(), 42.5f);
}

// The health at the first normal attack decides how many special cycles follow it.
TEST_F(BossTest, TheSpecialPhaseHasOneCycleAboveHalfHealthAndTwoAtOrBelowIt) {
    struct Case {
        float healthDuringTheAttack;
        int cycles;
    };
    // The values sit tightly around half of 100: 50.5 still gives one cycle, while exactly 50
    // already gives two.
    const std::vector<Case> cases{{100.0f, 1}, {50.5f, 1}, {50.0f, 2}, {40.0f, 2}};
    for (const Case& c : cases) {
        BossLevel1& boss = wake(*this);
        ASSERT_TRUE(runUntil([&] { return boss.isAttacking; }, 5 * kFramesPerSecond))
            << c.healthDuringTheAttack;
        // Set while the first normal attack is running, before the special phase begins and its
        // number of cycles is fixed.
        boss.health = c.healthDuringTheAttack;
        ASSERT_TRUE(runUntil([&] { return boss.isSpecialAttack; }, 5 * kFramesPerSecond));
        EXPECT_EQ(boss.specialAttackCount, c.cycles) << c.healthDuringTheAttack;
        int dashes = 0;
        bool wasDashing = false;
        // Stops when the special phase ends; the limit of 60 s keeps a boss stuck in it from
        // hanging the test.
        for (int f = 0; f < 60 * kFramesPerSecond && boss.isSpecialAttack; ++f) {
            frames(1);
            // Counts the change from not dashing to dashing, so a dash lasting many frames adds
            // one.
            dashes += boss.isDashing && !wasDashing ? 1 : 0;
            wasDashing = boss.isDashing;
        }
        EXPECT_FALSE(boss.isSpecialAttack) << c.healthDuringTheAttack << ": back to the normal phase";
        EXPECT_EQ(dashes, c.cycles) << c.healthDuringTheAttack;
        // The next normal phase has two attacks, no longer the single one that wake() asked for.
        EXPECT_EQ(boss.normalAttackCount, 2) << c.healthDuringTheAttack;
        EXPECT_FALSE(boss.coll->isTrigger())
            << c.healthDuringTheAttack << ": solid again after the walk back";
        EXPECT_FALSE(boss.isAttacking || boss.isDashing || boss.isSpecialAttacking2 ||
                     boss.walkTowardsMiddle);
    }
}

// One cycle seen from outside: the clones it makes and the pace of its animations.
TEST_F(BossTest, ASpecialCycleThrowsAProjectileDashesToTheBorderThrowsThreeRocksAndWalksBack) {
    BossLevel1& boss = wake(*this);
    const Animator& anim = *boss.object().animator();
    std::vector<float> paces{anim.speed};
    int projectiles = 0, rocks = 0, waves = 0, shockWaves = 0;
    float dashStartX = 0.0f, dashEndX = 0.0f;
    bool wasDashing = false, sawSpecial = false;
    // The boss is outside its special phase both before and after it, so the loop ends only once
    // the phase has been seen and is over again.
    for (int f = 0; f < 30 * kFramesPerSecond && !(sawSpecial && !boss.isSpecialAttack); ++f) {
        // The arena is counted before and after the frame, and a rise means new clones. The max
        // with 0 below keeps a frame in which clones disappear from lowering the totals.
        const int projectilesBefore = countNamed("BossSpecialProjectile");
        const int rocksBefore = countNamed("BossRock");
        const int wavesBefore = countNamed("BossStrikeWave");
        const int shockBefore = countNamed("BossShockWave");
        frames(1);
        sawSpecial = sawSpecial || boss.isSpecialAttack;
        projectiles += std::max(0, countNamed("BossSpecialProjectile") - projectilesBefore);
        rocks += std::max(0, countNamed("BossRock") - rocksBefore);
        waves += std::max(0, countNamed("BossStrikeWave") - wavesBefore);
        shockWaves += std::max(0, countNamed("BossShockWave") - shockBefore);
        // Notes a pace only when it differs from the last one noted. Sampling once a frame, it
        // sees just the value left at the frame's end, which is why 3.0 is followed directly by
        // 0.4 in the expected list.
        if (anim.speed != paces.back()) {
            paces.push_back(anim.speed);
        }
        const float x = boss.transform().position().x;
        if (boss.isDashing && !wasDashing) {
            dashStartX = x;
            EXPECT_TRUE(boss.coll->isTrigger()) << "the dash passes through what it meets";
        }
        // The dash and the second special attack change over within the same frame, so the new
        // state is already visible when the dash flag drops.
        if (!boss.isDashing && wasDashing) {
            dashEndX = x;
            EXPECT_TRUE(boss.isSpecialAttacking2);
            EXPECT_FLOAT_EQ(anim.getFloat("CombatMoveSpeed"), 0.0f);
        }
        wasDashing = boss.isDashing;
    }
    EXPECT_EQ(projectiles, 1);
    EXPECT_EQ(waves, 1);
    EXPECT_EQ(shockWaves, 1);
    EXPECT_EQ(rocks, 3);
    // The wind-ups slowed, the dash sped up, each back at normal pace; the border's
    // return to pace 1 gives way at once to the second wind-up it starts.
    EXPECT_EQ(paces, (std::vector<float>{1.0f, 0.5f, 1.0f, 0.2f, 1.0f, 3.0f, 0.4f, 1.0f}));
    // Facing the player (west), the mirrored heading is a half turn: the dash runs east to the wall.
    EXPECT_LT(dashStartX, 0.0f);
    EXPECT_GT(dashEndX, 8.0f);
    EXPECT_LT(boss.transform().position().x, dashEndX) << "walked back toward the middle";
    EXPECT_EQ(anim.triggerCount("SpecialAttack1"), 5) << "the projectile, the second wind-up, three rocks";
}

TEST_F(BossTest, TheFourthNormalAttackStunsTheBossAndAfterThatEverySecondOne) {
    // Forty normal attacks put the special phase off, so the stun rhythm can be followed without a
    // break.
    BossLevel1& boss = wake(*this, 40);
    object("Player").transform().setPosition({-1.5f, 0.0f, 0.0f});
    const Animator& anim = *boss.object().animator();
    std::vector<int> stunnedAt;
    bool wasStunned = false;
    // The check below looks at frame stunFrame + 1. Starting from -2 makes that -1, which no frame
    // matches; starting from -1 would match frame 0 before the boss had been stunned.
    int stunFrame = -2;
    for (int f = 0; f < 20 * kFramesPerSecond; ++f) {
        frames(1);
        if (boss.isStunned && !wasStunned) {
            // Stores the number of attacks made so far, not the time, so the result does not
            // depend on the shortened durations.
            stunnedAt.push_back(normalAttacks(anim));
            EXPECT_FALSE(anim.getBool("IsStunned")) << "the pose follows one tick later";
            stunFrame = f;
        }
        if (f == stunFrame + 1) {
            EXPECT_TRUE(anim.getBool("IsStunned"));
        }
        wasStunned = boss.isStunned;
    }
    // The comparison after this reads three entries, so a shorter list has to stop the test here.
    ASSERT_GE(stunnedAt.size(), 3u);
    EXPECT_EQ(std::vector<int>(stunnedAt.begin(), stunnedAt.begin() + 3), (std::vector<int>{4, 6, 8}));
    for (const char* trigger : {"NormalAttack1", "NormalAttack2", "NormalAttack3"}) {
        EXPECT_GT(anim.triggerCount(trigger), 0) << trigger << " over a long fight";
    }
}

TEST_F(BossTest, AStunnedFirstBossTakesThreeTimesTheDamage) {
    struct Case {
        const char* tag;
        bool stunned;
        float damage;
    };
    // A stun triples the hit: 0.5 becomes 1.5, 2 becomes 6 and 5 becomes 15. The last two rows
    // show that tags other than the player's weapons cost nothing, stunned or not.
    const std::vector<Case> cases{
        {"PlayerAttack", false, 0.5f},
        {"PlayerAttack", true, 1.5f},
        {"PlayerPistolBullet", false, 2.0f},
        {"PlayerPistolBullet", true, 6.0f},
        {"PlayerShotgunBullet", false, 5.0f},
        {"PlayerShotgunBullet", true, 15.0f},
        {"Enemy", false, 0.0f},
        {"BossBorder", true, 0.0f},
    };
    for (const Case& c : cases) {
        BossLevel1& boss = wake(*this);
        // The flag is set directly instead of waiting for the fourth attack, and the boss runs a
        // frame with it before the hit arrives.
        boss.isStunned = c.stunned;
        frames(1);
        volume(c.tag, boss.transform().position() + Vec3(0.0f, 1.3f, 0.0f), Vec3(0.5f));
        // The volume stays inside the body for both frames, yet the expected damage is that of a
        // single hit: it counts on entering.
        frames(2);
        EXPECT_FLOAT_EQ(boss.health, 100.0f - c.damage) << c.tag << (c.stunned ? " stunned" : "");
    }
}

TEST_F(BossTest, TheFirstBossDiesAtExactlyZeroAndReportsItsDeathOnceToItsDirectorAlone) {
    BossLevel1& boss = wake(*this);
    // A plain player attack takes 0.5, so health ends at exactly 0, with no rounding, and that
    // must already count as dead.
    boss.health = 0.5f;
    const Vec3 body = boss.transform().position() + Vec3(0.0f, 1.3f, 0.0f);
    volume("PlayerAttack", body, Vec3(0.5f));
    frames(2);
    EXPECT_FLOAT_EQ(boss.health, 0.0f);
    EXPECT_TRUE(boss.isDead);
    EXPECT_EQ(fistfall::BossLevel1Script::boss1KillCount, 1);
    EXPECT_FALSE(boss.coll->enabled()) << "no more hits or contacts";
    const Vec3 at = boss.transform().position();
    // Another second with the volume still in place, in which neither the count nor the position
    // may change.
    frames(kFramesPerSecond);
    EXPECT_EQ(fistfall::BossLevel1Script::boss1KillCount, 1);
    EXPECT_EQ(fistfall::GameControl::killCount, 0) << "the first boss is not in the kill tally";
    EXPECT_EQ(fistfall::GameControl::levelKillCount, 0);
    EXPECT_EQ(boss.transform().position(), at) << "a dead boss stands";
}

TEST_F(BossTest, TwoLethalHitsInOneStepCountTheFirstBossOnce) {
    BossLevel1& boss = wake(*this);
    // Either hit alone is lethal, 1 - 2 = -1 or 1 - 5 = -4, so whichever lands second meets a boss
    // that is already dead and must not be counted again.
    boss.health = 1.0f;
    const Vec3 body = boss.transform().position() + Vec3(0.0f, 1.3f, 0.0f);
    volume("PlayerPistolBullet", body, Vec3(0.5f));
    volume("PlayerShotgunBullet", body, Vec3(0.4f));
    frames(kFramesPerSecond);
    EXPECT_LT(boss.health, 0.0f);
    EXPECT_EQ(fistfall::BossLevel1Script::boss1KillCount, 1);
}

TEST_F(BossTest, ABossBorderOutsideADashChangesNothing) {
    BossLevel1& boss = wake(*this);
    const float x = boss.transform().position().x;
    volume("BossBorder", boss.transform().position() + Vec3(0.0f, 1.3f, 0.0f), Vec3(0.5f));
    frames(3);
    EXPECT_FALSE(boss.isSpecialAttacking2);
    EXPECT_FALSE(boss.isDashing);
    // Meeting the border in a dash starts the second wind-up, which fires this trigger; a count of
    // 0 shows that it did not start.
    EXPECT_EQ(boss.object().animator()->triggerCount("SpecialAttack1"), 0);
    EXPECT_FLOAT_EQ(boss.object().animator()->getFloat("CombatMoveSpeed"), 1.0f);
    EXPECT_FLOAT_EQ(boss.object().animator()->speed, 1.0f);
    EXPECT_LT(boss.transform().position().x, x) << "still chasing the player";
    EXPECT_NEAR(boss.transform().forward().x, -1.0f, 1e-4f) << "still facing the player";
}

// The projectile is launched along +x (its up axis) from z = 4, clear of the boss and the player.
TEST_F(BossTest, TheSpecialProjectileMeetsTheBordersByTheirTags) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, float>> volumes; // tag, x
        bool alive;
        float velocityX; // at the end, when alive
        float beyondX;   // alive: it got past this x (the sign says which way)
    };
    const float speed = 7.0f;
    // A reflecting border turns the projectile back at 1.4 times its speed, 7 to -9.8. With two of
    // them the result is the same, so the second neither turns it again nor speeds it up. The
    // ground leaves it at 7.
    const std::vector<Case> cases{
        {"a reflecting border", {{"BossAttackBorderReflect", 2.0f}}, true, -1.4f * speed, -3.0f},
        {"two reflecting borders",
         {{"BossAttackBorderReflect", 2.0f}, {"BossAttackBorderReflect", -2.0f}},
         true,
         -1.4f * speed,
         -3.0f},
        {"an attack border", {{"BossAttackBorder", 2.0f}}, false, 0.0f, 0.0f},
        {"the arena border", {{"BossBorder", 2.0f}}, false, 0.0f, 0.0f},
        {"the player", {{"Player", 2.0f}}, false, 0.0f, 0.0f},
        {"the ground", {{"Ground", 2.0f}}, true, speed, 4.0f},
    };
    for (const Case& c : cases) {
        start(kArena);
        for (const auto& [tag, x] : c.volumes) {
            volume(tag, {x, 1.0f, 4.0f}, {0.5f, 3.0f, 3.0f});
        }
        // A turn of -90 degrees about z brings the up axis, along which the projectile flies, from
        // +y to +x.
        GameObject* projectile =
            clone("BossSpecialProjectile", {0.0f, 1.0f, 4.0f}, quatFromEuler({0, 0, -90}));
        ASSERT_NE(projectile, nullptr);
        ASSERT_NEAR(projectile->transform().up().x, 1.0f, 1e-5f);
        // The handle tests false once the object is gone, which the raw pointer cannot tell. The
        // pointer is therefore read at the end only in cases that expect the projectile to
        // survive.
        const ObjectRef handle(projectile);
        frames(1);
        EXPECT_EQ(projectile->rigidBody()->velocity(), Vec3(0.0f)) << c.what << ": waits before the launch";
        int effects = 0;
        for (int f = 0; f < static_cast<int>(1.2f * kFramesPerSecond); ++f) {
            frames(1);
            // Keeps the highest count seen, since a hit effect may already have been removed by
            // the last frame.
            effects = std::max(effects, countNamed("EnemyHitEffect"));
        }
        EXPECT_EQ(static_cast<bool>(handle), c.alive) << c.what;
        if (c.alive) {
            EXPECT_NEAR(projectile->rigidBody()->velocity().x, c.velocityX, 1e-3f) << c.what;
            const float x = projectile->transform().position().x;
            EXPECT_TRUE(c.beyondX < 0.0f ? x < c.beyondX : x > c.beyondX) << c.what << " at x " << x;
        }
        EXPECT_EQ(effects, std::string(c.what) == "the player" ? 1 : 0) << c.what;
    }
}

TEST_F(BossTest, TheSpecialProjectileSpinsAboutItsOwnAxes) {
    start(kArena);
    GameObject* projectile = clone("BossSpecialProjectile", {0.0f, 1.0f, 4.0f});
    auto* spin = projectile->getBehaviour<fistfall::Boss1SpecialAttack1>();
    // With the spin about y switched off, the turn is about one axis and its angle can be worked
    // out.
    spin->y = 0.0f;
    spin->x = 90.0f;
    frames(1);
    const Vec3 before = projectile->transform().up();
    // 25 steps of 0.02 s at 90 degrees a second turn it 1.8 degrees each, 45 in total.
    frames(kFramesPerSecond / 2);
    // Half a second at 90 degrees a second about its own x: its up axis has tipped 45 degrees.
    const float turned = std::acos(glm::dot(before, projectile->transform().up())) * kRadiansToDegrees;
    EXPECT_NEAR(turned, 45.0f, 0.5f);
}

} // namespace
