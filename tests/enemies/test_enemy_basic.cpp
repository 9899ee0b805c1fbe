// The melee enemy: sight, chase, the attack rhythm, edges, stuns and deaths.
#include "EnemyFixture.h"

#include <cmath>
#include <functional>
#include <optional>

#include "bosses/BossLevelScript.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "story/Level1Script.h"
#include "story/Level2Script.h"
#include "story/Level3Script.h"
#include "story/Level5Script.h"

using namespace platform;
using enemy_testing::EnemyTest;
using enemy_testing::kFramesPerSecond;
using fistfall::GameControl;

namespace {

// Sight is a strict comparison: 4.5 against a MaxDist of 5.0 is seen, 5.0 itself is not. The last
// case comes from the inside, so an enemy that already sees the player must also lose them at
// exactly the range.
TEST_F(EnemyTest, APlayerAtExactlyMaxDistIsNotSeen) {
    struct Case {
        const char* what;
        float before; // where the player stands first (distance along -x), or 0 for nowhere near
        float now;
        bool seen;
    };
    const std::vector<Case> cases{
        {"inside", 0.0f, 4.5f, true},
        {"exactly at the range", 0.0f, 5.0f, false},
        {"beyond", 0.0f, 5.5f, false},
        {"seen, then steps to exactly the range", 4.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once before the body. Calling it again per case
        // gives each row its own start, which is why the tuning is repeated after it and not done
        // once above the loop.
        SetUp();
        enemy->MaxDist = 5.0f;
        enemy->attackRadius = 1.0f;
        enemy->MoveSpeed = 0.0f; // hold the distance exact
        // Zero means there is no earlier position. With 4.0 the enemy must first be shown to have
        // noticed the player, or the row would prove no more than the plain boundary row.
        if (c.before > 0.0f) {
            placePlayer({-c.before, 0.0f, 0.0f});
            frames(2);
            ASSERT_TRUE(enemy->isPlayerOnSight) << c.what;
        }
        placePlayer({-c.now, 0.0f, 0.0f});
        frames(2);
        EXPECT_EQ(enemy->isPlayerOnSight, c.seen) << c.what;
        // The animator's MoveSpeed is expected to be 1 for a seen player although the enemy's own
        // MoveSpeed is 0, so the parameter follows sight and not the distance covered.
        EXPECT_EQ(animator().getFloat("MoveSpeed"), c.seen ? 1.0f : 0.0f) << c.what;
    }
}

// The starting gap is 5.0 and a step is 2.0 * 0.02 = 0.04, so closing to 1.2 takes 3.8 / 0.04 = 95
// frames. The 10 + 150 frames run here leave about 65 for the attack to start and its trigger to
// fire.
TEST_F(EnemyTest, ChasesAlongThePlaneAndStopsToStrike) {
    enemy->MaxDist = 8.0f;
    enemy->attackRadius = 1.2f;
    enemy->MoveSpeed = 2.0f;
    placePlayer({-5.0f, 0.0f, 0.0f});
    frames(10);
    EXPECT_TRUE(enemy->isPlayerOnSight);
    EXPECT_NEAR(enemyObject->transform().position().x, -2.0f * 10 * 0.02f, 1e-4f)
        << "walks MoveSpeed per second";
    EXPECT_NEAR(enemyObject->transform().forward().x, -1.0f, 1e-5f) << "faces the player";
    frames(150);
    const float gap = glm::distance(enemyObject->transform().position(), player->transform().position());
    EXPECT_LE(gap, 1.2f);
    // The enemy stops once it finds itself in range, so it can overshoot by at most one step: the
    // gap ends between 1.16 and 1.2, with 1e-4 for rounding.
    EXPECT_GE(gap, 1.2f - 2.0f * 0.02f - 1e-4f) << "stops within one step of its striking range";
    EXPECT_TRUE(enemy->isAttacking);
    EXPECT_GE(animator().triggerCount("Attack"), 1);
}

// Striking range is tested apart from sight. At distance 4 the player is outside MaxDist 3 but
// inside attackRadius 5, so attacks run while isPlayerOnSight stays false and the enemy neither
// walks nor turns.
TEST_F(EnemyTest, WithAttackRadiusBeyondMaxDistItStrikesWithoutChasing) {
    enemy->MaxDist = 3.0f;
    enemy->attackRadius = 5.0f;
    enemy->MoveSpeed = 2.0f;
    placePlayer({-4.0f, 0.0f, 0.0f});
    const Quat facing = enemyObject->transform().rotation();
    // Checked frame by frame, since a flicker of sight between attacks would not show in the final
    // state. A third attack would start around 3.4 s, after the 3 s watched, which is what lets
    // the trigger count below be exact.
    for (int i = 0; i < 3 * kFramesPerSecond; ++i) {
        frames(1);
        ASSERT_FALSE(enemy->isPlayerOnSight) << "frame " << i;
        ASSERT_EQ(enemyObject->transform().position(), Vec3(0.0f)) << "frame " << i;
        ASSERT_EQ(animator().getFloat("MoveSpeed"), 0.0f) << "frame " << i;
    }
    EXPECT_EQ(enemyObject->transform().rotation(), facing) << "never turned toward the player";
    // 0.4 + 0.3 + 1.0 s per attack: the second one has fired by 3 s.
    EXPECT_EQ(animator().triggerCount("Attack"), 2);
}

// Frames from the attack start to the weapon window and its length, whatever
// happens to the enemy meanwhile.
TEST_F(EnemyTest, AWindowOpensOnScheduleWhateverHappensMidAttack) {
    struct Case {
        const char* what;
        int enemyType;
        const char* animation;       // nullptr: none
        const char* midAttackVolume; // a volume tag that touches the enemy 3 frames in, or nullptr
        bool dies;
        bool attacksAgain; // within the 4 s watched
    };
    const std::vector<Case> cases{
        {"plain strike", 0, "Attack", nullptr, false, true},
        {"spear", 1, "AttackSpear", nullptr, false, true},
        {"bat", 2, "AttackBat", nullptr, false, true},
        {"knife", 3, "AttackKnife", nullptr, false, true},
        {"unknown type: no animation, same rhythm", 7, nullptr, nullptr, false, true},
        {"killed by a bullet mid-attack", 0, "Attack", "PlayerPistolBullet", true, false},
        {"stunned mid-attack: the stun outlasts the watch", 0, "Attack", "DogSkill", false, false},
    };
    const char* animations[] = {"Attack", "AttackSpear", "AttackBat", "AttackKnife"};
    for (const Case& c : cases) {
        SetUp();
        enemy->enemyType = c.enemyType;
        enemy->MaxDist = 8.0f;
        enemy->attackRadius = 3.0f; // the player stands out of the weapon's reach
        enemy->MoveSpeed = 0.0f;
        // Round numbers of 0.02 s frames, so the schedule can be checked exactly: an undisturbed
        // enemy starts at frame 0, opens its window at 20, closes it at 25, starts again at 46 and
        // opens at 66.
        enemy->attackCooldown = 0.2f;          // 10 frames
        enemy->attackDuration = 0.2f;          // 10 frames
        enemy->weaponTriggeredDuration = 0.1f; // 5 frames
        enemy->timeNextAttack = 0.5f;          // 25 frames
        placePlayer({-2.5f, 0.0f, 0.0f});
        std::vector<bool> weaponOn;
        // Stays empty until the first frame that finds isAttacking set; the interruptions and
        // checks below are timed relative to it.
        std::optional<int> start;
        const int total = 4 * kFramesPerSecond;
        for (int f = 0; f < total; ++f) {
            frames(1);
            if (!start && enemy->isAttacking) {
                start = f;
            }
            // The volume is added after frame start + 3 has run, so it can touch from the next
            // frame on. The checks at + 5 and + 8 thus see an enemy already dead or stunned while
            // its window, due at + 20, is still to come.
            if (start && f == *start + 3 && c.midAttackVolume) {
                volume(c.midAttackVolume, {0.0f, 1.0f, 0.0f}, Vec3(0.5f));
            }
            if (start && f == *start + 5 && c.dies) {
                EXPECT_TRUE(enemy->isDead) << c.what;
                EXPECT_FALSE(weaponCollider().enabled()) << c.what;
                EXPECT_FALSE(enemyObject->collider()->enabled()) << c.what << ": the body stops taking hits";
            }
            // The null test has to come first, because building a std::string from a null pointer
            // is undefined.
            if (start && f == *start + 8 && c.midAttackVolume &&
                std::string(c.midAttackVolume) == "DogSkill") {
                EXPECT_TRUE(enemy->isStunned);
                EXPECT_TRUE(animator().getBool("IsStunned"));
            }
            weaponOn.push_back(weaponCollider().enabled());
        }
        ASSERT_TRUE(start.has_value()) << c.what;
        EXPECT_EQ(*start, 0) << c.what << ": in range at the first tick";
        // Rising edges of the recorded weapon state. Frame 0 has no predecessor, so the scan
        // begins at 1.
        std::vector<int> opens;
        for (int f = 1; f < total; ++f) {
            if (weaponOn[f] && !weaponOn[f - 1]) {
                opens.push_back(f);
            }
        }
        ASSERT_FALSE(opens.empty()) << c.what;
        EXPECT_EQ(opens[0] - *start, 20) << c.what << ": attackCooldown + attackDuration";
        // The window lasts 5 frames for a dead or stunned enemy too: the interruption prevents
        // further attacks but does not cancel the one under way.
        for (int f = opens[0]; f < opens[0] + 5; ++f) {
            EXPECT_TRUE(weaponOn[f]) << c.what << " frame " << f;
        }
        EXPECT_FALSE(weaponOn[opens[0] + 5]) << c.what << ": weaponTriggeredDuration";
        if (c.attacksAgain) {
            ASSERT_GE(opens.size(), 2u) << c.what;
            // 0.2 + 0.2 + 0.5 s, and the next start comes with the first tick after
            // NextAttack has resumed (sequences resume after the frame ticks).
            EXPECT_EQ(opens[1] - opens[0], 46) << c.what;
        } else {
            // For the stunned row this rests on the lengths: a stun of 5 s is 250 frames and the
            // watch is 200, so the enemy is still stunned when the loop ends.
            EXPECT_EQ(opens.size(), 1u) << c.what << ": no new attack starts";
        }
        for (const char* name : animations) {
            // A null animation expects none of the four triggers, and the other rows expect their
            // own and none of the rest.
            const bool expected = c.animation && std::string(c.animation) == name;
            EXPECT_EQ(animator().triggerCount(name) > 0, expected) << c.what << ": " << name;
        }
    }
}

// A touch during a stun is ignored, so the stun ends 5 s after its first touch. Once the enemy is
// free, a new touch starts a full stun: touches at frames 0, 100 and 300 give the stuns 0 to 250
// and 300 to 550, and the one at 100 leaves no trace.
TEST_F(EnemyTest, ADogSkillOnAStunnedEnemyNeitherLengthensNorCutsAStun) {
    using Interval = std::pair<int, int>; // first stunned frame, first free frame
    struct Case {
        const char* what;
        std::vector<int> touches; // frames in which the skill volume enters the enemy
        std::vector<Interval> stuns;
    };
    const int stun = 5 * kFramesPerSecond;
    const std::vector<Case> cases{
        {"one touch", {0}, {{0, stun}}},
        {"touched again at 2 s", {0, 2 * kFramesPerSecond}, {{0, stun}}},
        {"touched again just before the end", {0, stun - 2}, {{0, stun}}},
        {"a later stun runs its full 5 s",
         {0, 2 * kFramesPerSecond, 6 * kFramesPerSecond},
         {{0, stun}, {6 * kFramesPerSecond, 6 * kFramesPerSecond + stun}}},
    };
    for (const Case& c : cases) {
        SetUp();
        enemy->MaxDist = 8.0f;
        enemy->attackRadius = 1.0f;
        enemy->MoveSpeed = 2.0f;
        placePlayer({-7.0f, 0.0f, 0.0f}); // in sight: only a stun keeps it still
        // Placed over the enemy before the loop, so the touch at frame 0 needs no further work;
        // that is why the repositioning below skips touch 0.
        GameObject& skill = volume("DogSkill", {0.0f, 1.0f, 0.0f}, Vec3(0.5f));
        std::vector<Interval> stuns;
        bool wasStunned = false;
        Vec3 heldAt{0.0f};
        for (int f = 0; f < 12 * kFramesPerSecond; ++f) {
            for (const int touch : c.touches) {
                // Switched off five frames early so that the old overlap has ended by the time the
                // collider returns. A collider left on would stay in contact and give no new
                // enter.
                if (f == touch - 5) {
                    skill.collider()->setEnabled(false);
                }
                if (f == touch && touch > 0) {
                    // Wherever the enemy has walked to meanwhile: a fresh enter.
                    skill.transform().setPosition(enemyObject->transform().position() +
                                                  Vec3(0.0f, 1.0f, 0.0f));
                    skill.collider()->setEnabled(true);
                }
            }
            frames(1);
            if (enemy->isStunned && !wasStunned) {
                // The -1 marks a stun that has not ended. If it never did, the mark would remain
                // and the comparison with the expected intervals would fail.
                stuns.push_back({f, -1});
                heldAt = enemyObject->transform().position();
            } else if (!enemy->isStunned && wasStunned) {
                stuns.back().second = f;
            }
            if (enemy->isStunned) {
                // Compared with the place held since the stun's first frame. The player is 7 away
                // within a MaxDist of 8, so without the stun the enemy would be walking.
                ASSERT_EQ(enemyObject->transform().position(), heldAt)
                    << c.what << ": moved while stunned, frame " << f;
                ASSERT_TRUE(animator().getBool("IsStunned")) << c.what << " frame " << f;
            }
            wasStunned = enemy->isStunned;
        }
        EXPECT_EQ(stuns, c.stuns) << c.what;
        EXPECT_FALSE(animator().getBool("IsStunned")) << c.what;
        // The last stun ends at frame 550 of 600 at the latest, which leaves at least 50 frames at
        // 0.04 each, enough to get past -1.
        EXPECT_LT(enemyObject->transform().position().x, -1.0f) << c.what << ": chases again afterwards";
    }
}

// All eight counters compared as one value, so a kill that also moves a counter it should leave
// alone fails the test, the two boss counters included.
struct Counters {
    int kill, level, level1, level2, level3, level5, boss1, boss2;
    bool operator==(const Counters&) const = default;
};

// The values fill the struct by position. All are int, so a swapped pair would compile and check
// the wrong counter.
Counters counters() {
    return {GameControl::killCount,
            GameControl::levelKillCount,
            fistfall::Level1Script::level1KillCount,
            fistfall::Level2Script::level2KillCount,
            fistfall::Level3Script::level3KillCount,
            fistfall::Level5Script::level5KillCount,
            fistfall::BossLevel1Script::boss1KillCount,
            fistfall::BossLevel2Script::boss2KillCount};
}

// Lets the test framework print the counters by name when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Counters& c) {
    return out << "{kill " << c.kill << ", level " << c.level << ", 1: " << c.level1 << ", 2: " << c.level2
               << ", 3: " << c.level3 << ", 5: " << c.level5 << ", boss1 " << c.boss1 << ", boss2 " << c.boss2
               << "}";
}

// The rows separate two ways to die. Punches, bullets and a solid car take health away, while a
// car's trigger volume and a pit kill outright and leave health at 3. Either way the death counts
// once.
TEST_F(EnemyTest, EveryLethalHitCountsOneKillAndWoundsDoNot) {
    const Vec3 body{0.0f, 1.0f, 0.0f};
    struct Case {
        const char* what;
        float health;
        std::function<void(EnemyTest&)> hit; // runs frames as it needs
        bool dies;
        float healthAfter;
    };
    // A real body with a collider, unlike the trigger made by volume(), and it takes 2 health: 3
    // becomes 1, a wound, and 2 becomes 0, a death. Gravity is off so that it stays at the height
    // of the enemy's body.
    auto solidCar = [body](EnemyTest& t) {
        GameObject& car = t.world().createObject("SolidCar");
        car.setTag("Car");
        car.transform().setPosition(body + Vec3(0.8f, 0.0f, 0.0f));
        ShapeDesc box;
        car.addCollider(box);
        BodyDesc desc;
        desc.useGravity = false;
        car.addRigidBody(desc);
        t.world().addToScene(car);
        t.frames(1);
    };
    const std::vector<Case> cases{
        {"three punches at 3 health", 3.0f,
         [body](EnemyTest& t) {
             // Each punch takes 1 health, so the enemy must still be alive before the third.
             for (int i = 0; i < 3; ++i) {
                 EXPECT_FALSE(t.enemy->isDead) << "before punch " << i + 1;
                 t.clone("PlayerPunch", body);
                 t.frames(15);
             }
         },
         true, 0.0f},
        {"two pistol bullets in one frame", 3.0f,
         [body](EnemyTest& t) {
             // Both bullets arrive in the same frame, and one is already enough to kill. The
             // second must neither count another kill nor push health below 0.
             t.clone("PlayerPistolBullet", body);
             t.clone("PlayerPistolBullet", body);
             t.frames(1);
         },
         true, 0.0f},
        {"a pistol and a shotgun bullet in one frame", 3.0f,
         [body](EnemyTest& t) {
             t.clone("PlayerPistolBullet", body);
             t.clone("PlayerShotgunBullet", body);
             t.frames(1);
         },
         true, 0.0f},
        {"a car's trigger volume", 3.0f,
         [body](EnemyTest& t) {
             t.volume("Car", body, Vec3(1.0f));
             t.frames(1);
         },
         true, 3.0f},
        {"a pit", 3.0f,
         [body](EnemyTest& t) {
             t.volume("Pit", body, Vec3(1.0f));
             t.frames(1);
         },
         true, 3.0f},
        {"a car's solid body at 3 health wounds", 3.0f, solidCar, false, 1.0f},
        {"a car's solid body at 2 health kills", 2.0f, solidCar, true, 0.0f},
        {"an untagged volume does nothing", 3.0f,
         [body](EnemyTest& t) {
             t.volume("Untagged", body, Vec3(1.0f));
             t.frames(1);
         },
         false, 3.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        enemy->health = c.health;
        frames(1);
        c.hit(*this);
        // Two more seconds give a repeated count time to show up.
        frames(2 * kFramesPerSecond);
        const int k = c.dies ? 1 : 0;
        // An ordinary kill adds one to the total, to the level count and to levels 1, 2, 3 and 5
        // alike; the boss counters stay at 0.
        EXPECT_EQ(counters(), (Counters{k, k, k, k, k, k, 0, 0})) << c.what;
        EXPECT_EQ(enemy->isDead, c.dies) << c.what;
        EXPECT_EQ(enemy->isDeadTrigger, c.dies) << c.what;
        EXPECT_FLOAT_EQ(enemy->health, c.healthAfter) << c.what;
        EXPECT_EQ(animator().getBool("IsDying"), c.dies) << c.what;
        EXPECT_EQ(enemyObject->collider()->enabled(), !c.dies) << c.what;
        EXPECT_TRUE(enemyObject->activeInHierarchy()) << c.what << ": the body stays";
    }
}

// Ordinary leaves the level 5 counter alone and OrdinaryLevel5 adds to it as well. The calls
// accumulate, so the second expectation reads 2 everywhere but 1 for level 5.
TEST_F(EnemyTest, TheKillTallyCountsRangedKindsOutOfLevelFive) {
    fistfall::countKill(fistfall::KillKind::Ordinary);
    EXPECT_EQ(counters(), (Counters{1, 1, 1, 1, 1, 0, 0, 0}));
    fistfall::countKill(fistfall::KillKind::OrdinaryLevel5);
    EXPECT_EQ(counters(), (Counters{2, 2, 2, 2, 2, 1, 0, 0}));
}

// The first touch uses up the window: the weapon goes off, and coming back within the same second
// does not hurt again. The long weaponTriggeredDuration is there to leave room for that return.
TEST_F(EnemyTest, AWeaponWindowHurtsOnceEvenIfThePlayerLeavesAndComesBack) {
    enemy->MaxDist = 8.0f;
    enemy->attackRadius = 1.5f;
    enemy->MoveSpeed = 0.0f;
    enemy->attackCooldown = 0.1f;
    enemy->attackDuration = 0.1f;
    enemy->weaponTriggeredDuration = 1.0f;
    enemy->timeNextAttack = 2.0f;
    // Where the weapon strikes: in front of the enemy, which faces +z.
    const Vec3 inReach{0.0f, 0.0f, 0.75f};
    // Beyond attackRadius 1.5 but still within MaxDist, on the same side, so leaving does not
    // depend on the enemy turning.
    const Vec3 away{0.0f, 0.0f, 2.2f};
    placePlayer(inReach);
    // The window opens 0.1 + 0.1 s, or 10 frames, after the start. The hit may land in that frame
    // or in the next, so either state is accepted here and the exact count follows one frame
    // later.
    frames(11);
    ASSERT_TRUE(weaponCollider().enabled() || hits().count("EnemyBasicAttack") == 1)
        << "window open by 0.2 s";
    frames(1);
    EXPECT_EQ(hits().count("EnemyBasicAttack"), 1);
    EXPECT_FALSE(weaponCollider().enabled()) << "the first touch switches the weapon off";
    EXPECT_EQ(countNamed("EnemyHitEffect"), 1);
    // Three rounds of 10 frames end around frame 42, while the window's time runs from about 10 to
    // 60, so these returns all fall inside it.
    for (int i = 0; i < 3; ++i) {
        placePlayer(away);
        frames(5);
        placePlayer(inReach);
        frames(5);
    }
    EXPECT_EQ(hits().count("EnemyBasicAttack"), 1) << "same window";
    // The next attack starts 0.2 + 2.0 s after the first and opens a fresh window.
    frames(2 * kFramesPerSecond + 20);
    EXPECT_EQ(hits().count("EnemyBasicAttack"), 2);
    EXPECT_EQ(countNamed("EnemyHitEffect"), 0) << "each effect removes itself";
}

// Touching an edge overrides the chase for 50 frames: sight is dropped, the collider goes off and
// the enemy walks away from the player. Then the collider returns and the chase resumes.
TEST_F(EnemyTest, BacksAwayFromAnEdgeForOneSecond) {
    enemy->MaxDist = 8.0f;
    enemy->attackRadius = 1.0f;
    enemy->MoveSpeed = 1.0f;
    placePlayer({-4.0f, 0.0f, 0.0f});
    frames(1);
    ASSERT_TRUE(enemy->isPlayerOnSight);
    // Taken after one frame of chasing, so that the edge is laid exactly where the enemy now
    // stands.
    const float startX = enemyObject->transform().position().x;
    volume("EnemyEdge", {startX, 1.0f, 0.0f}, {0.2f, 2.0f, 2.0f});
    frames(1);
    ASSERT_TRUE(enemy->isOnEdge);
    EXPECT_FALSE(enemy->isPlayerOnSight);
    EXPECT_FALSE(enemyObject->collider()->enabled()) << "no hits and no edge restarts while retreating";
    EXPECT_NEAR(enemyObject->transform().forward().x, 1.0f, 1e-5f) << "faces away from the player";
    EXPECT_EQ(animator().getFloat("MoveSpeed"), 1.0f);
    // Together with the next call this pins the end of the retreat to a single frame: still on the
    // edge after 49 more frames, off it after 50.
    frames(kFramesPerSecond - 1);
    EXPECT_TRUE(enemy->isOnEdge);
    frames(1);
    EXPECT_FALSE(enemy->isOnEdge);
    EXPECT_TRUE(enemyObject->collider()->enabled());
    // About one second at MoveSpeed, away from the player.
    const float retreat = enemyObject->transform().position().x - startX;
    // One step is 0.02, so the tolerance allows two steps for the frames in which the retreat
    // begins and ends.
    EXPECT_NEAR(retreat, 1.0f, 2.0f * 0.02f);
    // Five frames cover at most 0.1 of the roughly 1.0 retreated, so the enemy does not run into
    // the edge again here.
    frames(5);
    EXPECT_TRUE(enemy->isPlayerOnSight) << "sees the player again";
    EXPECT_LT(enemyObject->transform().position().x, startX + retreat) << "and walks back toward them";
}

// The volume is 6 wide and one second at 0.5 covers only 0.5, so the collider comes back on inside
// it and sets off the next retreat.
TEST_F(EnemyTest, StillInsideTheEdgeAfterTheSecondItRetreatsAgain) {
    enemy->MaxDist = 8.0f;
    enemy->MoveSpeed = 0.5f;
    placePlayer({-4.0f, 0.0f, 0.0f});
    volume("EnemyEdge", {0.0f, 1.0f, 0.0f}, {6.0f, 2.0f, 2.0f});
    frames(1);
    ASSERT_TRUE(enemy->isOnEdge);
    // Two frames past the second: enough for the collider to return and touch the volume again.
    frames(kFramesPerSecond + 2);
    EXPECT_TRUE(enemy->isOnEdge) << "the re-enabled collider meets the edge again";
    // More than the distance of one second, so the second retreat goes on in the same direction.
    EXPECT_GT(enemyObject->transform().position().x, 0.5f);
}

// Depth is corrected from 3.5 to 0 within one frame, with x and y left as they were.
TEST_F(EnemyTest, ThePlanePinPutsTheEnemyBackOnZeroDepth) {
    enemyObject->transform().setPosition({2.0f, 0.0f, 3.5f});
    frames(1);
    EXPECT_EQ(enemyObject->transform().position(), Vec3(2.0f, 0.0f, 0.0f));
}

} // namespace
