// The ranged enemies, the animals and the charger: what each releases, when,
// what touches them, and what their deaths change.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "MemberSupport.h"
#include "enemies/EnemyBase.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyBasicCharger.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"

using namespace platform;
using enemy_testing::EnemyTest;
using enemy_testing::kFramesPerSecond;
using enemy_testing::KillCounters;
using enemy_testing::killCounters;
using enemy_testing::placeMember;
using fistfall::GameControl;

namespace {

using fistfall::EnemyBase;

// Any member, seen through the family's base.
EnemyBase* place(EnemyTest& t, const char* templateName, Vec3 at) {
    // The caller gets the shared fields only; tests that need a member's own fields call
    // placeMember with the concrete type instead.
    return placeMember<EnemyBase>(t, templateName, at);
}

// Three floats in a row, so a swapped pair compiles silently: the order is sight range, walking
// speed, striking range.
void tune(EnemyBase* m, float maxDist, float moveSpeed, float attackRadius) {
    m->MaxDist = maxDist;
    m->MoveSpeed = moveSpeed;
    m->attackRadius = attackRadius;
}

const char* const shooter = "EnemyShooter";
const char* const thrower = "EnemyThrower";
const char* const biter = "EnemyAnimalBite";
const char* const chargingAnimal = "EnemyAnimalCharge";
const char* const charger = "EnemyCharger";

// Where the tests below take the player to stand; members are placed relative to it, or far away
// when they should not notice anyone.
const Vec3 kPlayerAt{-30.0f, 0.0f, 0.0f};
const Vec3 kBody{0.0f, 0.5f, 0.0f}; // inside every member's body, animals included

// The bullet is created inside the body, so no aim or flight time is involved, but the hit lands
// only once the caller runs frames.
void shoot(EnemyTest& t, const EnemyBase* m) {
    t.clone("PlayerPistolBullet", m->transform().position() + kBody);
}

// Two of each kind die in turn, which tells a value that is set from one that is added and shows
// the counters rising by one per death. The animals and the charger count for level 5; the shooter
// and the thrower do not.
TEST_F(EnemyTest, EachMembersDeathChangesItsOwnCountersOnceAndAShooterSetsThePistolTo12) {
    struct Case {
        const char* what;
        const char* member;
        bool level5;
        bool refills;
    };
    const std::vector<Case> cases{
        {"shooter", shooter, false, true},     {"thrower", thrower, false, false},
        {"biting animal", biter, true, false}, {"charging animal", chargingAnimal, true, false},
        {"charger", charger, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // Far out of sight of the player: they stand and wait.
        EnemyBase* const first = place(*this, c.member, {10.0f, 0.0f, 0.0f});
        EnemyBase* const second = place(*this, c.member, {16.0f, 0.0f, 0.0f});
        frames(1);
        for (const EnemyBase* m : {first, second}) {
            const int k = m == first ? 1 : 2;
            // Put back to 3 before each kill, so the second shooter has to refill as well. Adding
            // 12 would give 15 and fail.
            GameControl::pistolAmmo = 3;
            shoot(*this, m);
            frames(2);
            EXPECT_TRUE(m->isDead) << c.what << " " << k;
            EXPECT_EQ(GameControl::pistolAmmo, c.refills ? 12 : 3)
                << c.what << " " << k << ": set, not added";
            // With k at 1 and then 2, a death that counted twice, or a second one that did not
            // count, would show at once.
            EXPECT_EQ(killCounters(), (KillCounters{k, k, k, k, k, c.level5 ? k : 0})) << c.what << " " << k;
        }
        // Another second lets a late second count appear before the final check.
        frames(kFramesPerSecond);
        EXPECT_EQ(killCounters().kill, 2) << c.what << ": each death counted once";
        for (const EnemyBase* m : {first, second}) {
            EXPECT_TRUE(m->isDeadTrigger) << c.what;
            EXPECT_TRUE(m->object().animator()->getBool("IsDying")) << c.what;
            EXPECT_FALSE(m->object().collider()->enabled()) << c.what << ": the body stops taking hits";
            EXPECT_TRUE(m->object().activeInHierarchy()) << c.what << ": the body stays";
        }
    }
}

// The authored 40 is replaced by 3 in the first frame. Punches then need three hits, while a
// single bullet kills outright.
TEST_F(EnemyTest, AThrowerHasThreeHealthWhateverWasAuthored) {
    for (const bool byBullet : {false, true}) {
        SetUp();
        auto* t = placeMember<fistfall::EnemyThrower>(*this, "EnemyThrower", {10.0f, 0.0f, 0.0f});
        // Set after placing but before the first frame, as a scene value would be, so the
        // overwrite can be seen.
        t->health = 40.0f;
        frames(1);
        EXPECT_FLOAT_EQ(t->health, 3.0f);
        const Vec3 body = t->transform().position() + Vec3(0.0f, 1.0f, 0.0f);
        if (byBullet) {
            clone("PlayerPistolBullet", body);
            frames(2);
            EXPECT_TRUE(t->isDead) << "one bullet";
            // The thrower is dead already, so the punches are left to the other round.
            continue;
        }
        // Health goes 3, 2, 1, 0, so the thrower must still be alive before the third punch.
        for (int punch = 1; punch <= 3; ++punch) {
            EXPECT_FALSE(t->isDead) << "before punch " << punch;
            clone("PlayerPunch", body);
            frames(15);
        }
        EXPECT_TRUE(t->isDead) << "three punches";
        EXPECT_EQ(killCounters().kill, 1);
    }
}

// Each member walks toward the player through a volume lying across its path.
TEST_F(EnemyTest, WhatAVolumeInTheWayDoesDependsOnTheMember) {
    // Which tags matter differs by member: the shooter heeds pit, edge and skill, the thrower just
    // the skill, and the biting animal and the charger neither the edge nor the skill.
    struct Case {
        const char* what;
        const char* member;
        const char* tag;
        bool dies, retreats, stunned;
    };
    const std::vector<Case> cases{
        {"shooter into a pit", shooter, "Pit", true, false, false},
        {"shooter at an edge", shooter, "EnemyEdge", false, true, false},
        {"shooter in the dog's skill", shooter, "DogSkill", false, false, true},
        {"thrower into a pit", thrower, "Pit", false, false, false},
        {"thrower at an edge", thrower, "EnemyEdge", false, false, false},
        {"thrower in the dog's skill", thrower, "DogSkill", false, false, true},
        {"animal at an edge", biter, "EnemyEdge", false, false, false},
        {"animal in the dog's skill", biter, "DogSkill", false, false, false},
        {"charger at an edge", charger, "EnemyEdge", false, false, false},
        {"charger in the dog's skill", charger, "DogSkill", false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // The player is 9 away, inside the sight range of 12 and far outside the striking range of
        // 1, so the member walks the whole time: 3 s at speed 1 takes it from -21 to about -24,
        // through the volume at -22.
        EnemyBase* const m = place(*this, c.member, {-21.0f, 0.0f, 0.0f});
        tune(m, 12.0f, 1.0f, 1.0f);
        volume(c.tag, {-22.0f, 1.0f, 0.0f}, {0.6f, 2.0f, 2.0f});
        // Remembered over the whole run, because a retreat lasts about a second and would be over
        // by the final frame.
        bool wasDead = false, retreated = false, wasStunned = false;
        for (int f = 0; f < 3 * kFramesPerSecond; ++f) {
            frames(1);
            wasDead = wasDead || m->isDead;
            retreated = retreated || m->isOnEdge;
            wasStunned = wasStunned || m->isStunned;
        }
        EXPECT_EQ(wasDead, c.dies) << c.what;
        EXPECT_EQ(retreated, c.retreats) << c.what;
        EXPECT_EQ(wasStunned, c.stunned) << c.what;
        // Ignoring the volume means more than lacking a flag: the member has to come out on the
        // far side with its collider still on.
        if (!c.dies && !c.retreats && !c.stunned) {
            EXPECT_LT(m->object().transform().position().x, -23.0f) << c.what << ": walked on through";
            EXPECT_TRUE(m->object().collider()->enabled()) << c.what;
        }
    }
}

// The attack is under way (in range from the first tick) when the stun or the death comes.
TEST_F(EnemyTest, AReleaseUnderWayGoesAheadThroughAStunAndOnlyTheShooterHoldsItsFireInDeath) {
    // A release already scheduled outlives a stun, and for the thrower and the charger even their
    // death. The shooter checks for death and lets no bullet go.
    struct Case {
        const char* what;
        const char* member;
        const char* released;
        const char* animation;
        const char* interruption; // "DogSkill", or a pistol bullet
        bool releases;
    };
    const std::vector<Case> cases{
        {"stunned shooter", shooter, "EnemyBullet", "Shoot", "DogSkill", true},
        {"stunned thrower", thrower, "EnemyRock", "Throw", "DogSkill", true},
        {"shooter killed before the release", shooter, "EnemyBullet", "Shoot", nullptr, false},
        {"thrower killed during the throw", thrower, "EnemyRock", "Throw", nullptr, true},
        {"charger killed during its wind-up", charger, "EnemyChargeClone", "AttackBat", nullptr, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // At distance 5 with a striking range of 6 the member attacks from its first tick, and a
        // speed of 0 keeps it in place for the interruption.
        EnemyBase* const m = place(*this, c.member, kPlayerAt + Vec3(5.0f, 0.0f, 0.0f));
        tune(m, 10.0f, 0.0f, 6.0f);
        // Five frames in, the attack has begun and nothing has been released yet.
        frames(5);
        // A null interruption stands for a bullet, so the same field also decides below whether a
        // stun or a death is required.
        if (c.interruption) {
            volume(c.interruption, m->object().transform().position() + Vec3(0.0f, 1.0f, 0.0f), Vec3(0.5f));
        } else {
            shoot(*this, m);
        }
        frames(1);
        // Without this, an interruption that missed would let the rows that expect a release pass
        // for the wrong reason.
        ASSERT_TRUE(c.interruption ? m->isStunned : m->isDead) << c.what;
        EXPECT_EQ(mostSeen(c.released, kFramesPerSecond), c.releases ? 1 : 0) << c.what;
        // Holds for the killed shooter too: its animation plays once although no bullet leaves, so
        // death stops the release and not the animation.
        EXPECT_EQ(m->object().animator()->triggerCount(c.animation), 1) << c.what;
    }
}

// The retreat works as a shield, since its collider is off. The same bullet that passes through
// during the retreat kills once the second is over.
TEST_F(EnemyTest, AShooterBackingAwayFromAnEdgeCanBeHitAgainOneSecondLater) {
    auto* s = placeMember<fistfall::EnemyShooter>(*this, "EnemyShooter", {0.0f, 0.0f, 4.0f});
    frames(1);
    GameObject& edge = volume("EnemyEdge", {0.0f, 1.0f, 4.0f}, Vec3(0.5f));
    frames(1);
    ASSERT_TRUE(s->isOnEdge);
    // With the edge gone, the returning collider has nothing to touch and cannot start another
    // retreat.
    edge.collider()->setEnabled(false);
    clone("PlayerPistolBullet", s->transform().position() + Vec3(0.0f, 1.0f, 0.0f));
    frames(2);
    EXPECT_FALSE(s->isDead) << "its collider is off during the retreat";
    // The two frames spent on the first bullet belong to the same second, so 2 + 48 makes the full
    // 50.
    frames(kFramesPerSecond - 2);
    ASSERT_FALSE(s->isOnEdge);
    ASSERT_TRUE(s->coll->enabled());
    // The position is read again, because the shooter has moved since the first bullet.
    clone("PlayerPistolBullet", s->transform().position() + Vec3(0.0f, 1.0f, 0.0f));
    frames(2);
    EXPECT_TRUE(s->isDead);
}

// Covers the whole path from attack to hit. The two differ in timing: the shooter's animation
// comes 30 frames after the attack begins, the thrower's in the very first frame.
TEST_F(EnemyTest, TheShootersBulletAndTheThrowersRockReachThePlayer) {
    struct Case {
        const char* what;
        const char* member;
        const char* hitTag;
        const char* animation;
        int animationFrame; // frames after the attack start
    };
    const std::vector<Case> cases{
        {"shooter", shooter, "EnemyPistolBullet", "Shoot", 30},
        {"thrower", thrower, "EnemyThrowObjectRock", "Throw", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Six units away and left with its own tuning, so this also shows that the template's
        // striking range reaches that far.
        EnemyBase* const m = place(*this, c.member, kPlayerAt + Vec3(6.0f, 0.0f, 0.0f));
        std::optional<int> fired;
        for (int f = 0; f < 3 * kFramesPerSecond; ++f) {
            frames(1);
            // Keeps the first frame with a trigger; later attacks within the 3 s do not move it.
            if (!fired && m->object().animator()->triggerCount(c.animation) > 0) {
                fired = f;
            }
        }
        // An empty optional is unequal to any int, so an animation that never played fails here
        // without being read.
        EXPECT_EQ(fired, c.animationFrame) << c.what;
        // A lower bound, because 3 s may hold more than one attack.
        EXPECT_GE(hits().count(c.hitTag), 1) << c.what;
        EXPECT_NEAR(m->object().transform().position().x, kPlayerAt.x + 6.0f, 0.1f)
            << c.what << ": in range, it stands but for the step before each attack";
    }
}

// The direction is fixed when the charge starts. Moving the player aside does not bend the run,
// and killing the animal stops its movement while the charge volume still switches on at 25 and
// off at 55.
TEST_F(EnemyTest, AChargeRunsStraightPastThePlayerAndADeathStopsTheRunButNotTheVolume) {
    for (const bool killed : {false, true}) {
        SetUp();
        auto* a =
            placeMember<fistfall::EnemyBasicAnimal>(*this, "EnemyAnimalCharge", kPlayerAt + Vec3(4.0f, 0, 0));
        const GameObject& volumeObject = *a->attack.get();
        std::vector<int> switches; // frames in which the charge volume changed
        bool wasOn = false;
        Vec3 stoppedAt{0.0f};
        for (int f = 0; f < 2 * kFramesPerSecond; ++f) {
            // Two units ahead but 1.5 to the side, so an animal that steered would turn and leave
            // z = 0.
            if (f == 3) {
                placePlayer(kPlayerAt + Vec3(2.0f, 0.0f, 1.5f)); // it must not steer after them
            }
            // Shot at frame 10, between the start of the charge and the opening of its volume at
            // 25.
            if (killed && f == 10) {
                clone("PlayerPistolBullet", a->transform().position() + kBody);
            }
            frames(1);
            if (f == 0) {
                ASSERT_TRUE(a->isCharging);
                EXPECT_TRUE(a->anim->getBool("IsCharging"));
            }
            if (f < 55) {
                EXPECT_NEAR(a->transform().forward().x, -1.0f, 1e-5f) << "frame " << f;
            }
            // One frame is allowed for the hit to take effect; from then on the position must not
            // change at all.
            if (killed && f == 11) {
                stoppedAt = a->transform().position();
            }
            if (killed && f > 11) {
                ASSERT_EQ(a->transform().position(), stoppedAt) << "frame " << f;
            }
            // Records each change, on or off, so the list would also reveal a volume that
            // flickered or opened twice.
            if (volumeObject.activeSelf() != wasOn) {
                switches.push_back(f);
                wasOn = !wasOn;
            }
        }
        EXPECT_EQ(switches, (std::vector<int>{25, 55})) << (killed ? "killed" : "alive");
        EXPECT_FALSE(a->isCharging);
        EXPECT_FALSE(a->anim->getBool("IsCharging"));
        // The start is 4 away and the run covers 55 frames * 4.5 * 0.02 = 4.95, which ends 0.95
        // beyond the player's first position.
        if (!killed) {
            // 1.1 s at 1.5 x 3 units a second, from 4 units away.
            EXPECT_NEAR(a->transform().position().x, kPlayerAt.x - 0.95f, 0.1f);
            EXPECT_EQ(a->transform().position().z, 0.0f);
        }
    }
}

// Speed and schedule are independent: with no speed the charge covers no ground, yet the volume
// opens and closes in the same frames as in a moving one.
TEST_F(EnemyTest, AChargeWithoutSpeedStandsStillYetRunsItsVolumeOnSchedule) {
    auto* a =
        placeMember<fistfall::EnemyBasicAnimal>(*this, "EnemyAnimalCharge", kPlayerAt + Vec3(4.0f, 0, 0));
    a->chargingSpeed = 0.0f;
    frames(1);
    ASSERT_TRUE(a->isCharging);
    // Read after the first frame and not at placement, so a step taken before the charge began
    // does not count.
    const Vec3 at = a->transform().position();
    // One frame has already run, so this ends on frame index 25, where the volume opens; 30 more
    // reach 55, where it closes.
    frames(25);
    EXPECT_TRUE(a->attack->activeSelf()) << "live after attackDuration";
    frames(30);
    EXPECT_FALSE(a->attack->activeSelf());
    EXPECT_FALSE(a->isCharging);
    EXPECT_LT(glm::distance(a->transform().position(), at), 1e-6f);
}

// Recovery starts when the window closes, not when it opens: 10 + 40 + 1 + 15 = 66 frames between
// openings. Counted from the opening it would be 56.
TEST_F(EnemyTest, AnAnimalsBiteOpensAfterItsWindUpAndRecoversFromTheWindowsEnd) {
    auto* a = placeMember<fistfall::EnemyBasicAnimal>(*this, "EnemyAnimalBite", kPlayerAt + Vec3(0.8f, 0, 0));
    std::vector<int> opens;
    bool wasOn = false;
    for (int f = 0; f < 2 * kFramesPerSecond; ++f) {
        frames(1);
        const bool now = a->weapon->collider()->enabled();
        // Only the change from off to on is recorded, so a window of several frames counts as one.
        if (now && !wasOn) {
            opens.push_back(f);
        }
        wasOn = now;
    }
    // Attacks start at frames 0 and 66 and the next would come at 132, beyond the 100 watched.
    EXPECT_EQ(a->anim->triggerCount("BiteAttack"), 2);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0], 15) << "attackDuration";
    // Window 10 frames, recovery 40, the next start with the tick after it, wind-up 15.
    EXPECT_EQ(opens[1] - opens[0], 66);
    EXPECT_EQ(hits().count("EnemyBasicAttack"), 2) << "one bite per window";
}

// An unknown type enters the attack state but has no attack that would end it. isAttacking
// therefore stays set and holds the animal in place even after the player has left.
TEST_F(EnemyTest, AnAnimalOfAnUnknownTypeStandsForGoodOnceThePlayerIsInRange) {
    auto* a = placeMember<fistfall::EnemyBasicAnimal>(*this, "EnemyAnimalBite", kPlayerAt + Vec3(3.0f, 0, 0));
    // Set before the first frame. From 3 away the animal has to walk into its range of 2 first, so
    // it is known to be moving before it stops for good.
    a->enemyType = 2;
    a->attackRadius = 2.0f;
    frames(kFramesPerSecond);
    ASSERT_TRUE(a->isAttacking);
    const Vec3 at = a->transform().position();
    // About 6 away from the animal, which would make a free one start walking again.
    placePlayer(kPlayerAt + Vec3(-4.0f, 0.0f, 0.0f)); // out of reach, still in sight
    frames(3 * kFramesPerSecond);
    EXPECT_TRUE(a->isAttacking);
    EXPECT_EQ(a->transform().position(), at);
    EXPECT_EQ(a->anim->triggerCount("BiteAttack"), 0);
    EXPECT_FALSE(a->weapon->collider()->enabled());
}

// A member's table names the shared fields among its own. The two ranged members
// share one order but for their last two fields, which are swapped; every member
// keeps the run-time values out of what a scene may set; a misspelt shared name
// is refused.
TEST(EnemyFamilyTables, MembersMixSharedAndOwnFieldsAndAMisspeltSharedNameIsRefused) {
    // Returns the names in table order, because the order itself is compared below.
    auto namesOf = [](const char* member) {
        std::vector<std::string> names;
        for (const FieldInfo& f : TypeRegistry::instance().find(member)->fields) {
            names.push_back(f.name);
        }
        return names;
    };
    std::vector<std::string> shooter = namesOf("EnemyShooter");
    const std::vector<std::string> thrower = namesOf("EnemyThrower");
    // Fixes the length before the fields are indexed at 16 and 17; with fewer fields those
    // accesses would run past the end.
    ASSERT_EQ(shooter.size(), 18u);
    EXPECT_EQ((std::vector<std::string>(shooter.end() - 2, shooter.end())),
              (std::vector<std::string>{"isStunned", "isOnEdge"}));
    // After this swap the two lists must match entirely, so it allows that one difference in order
    // and no other.
    std::swap(shooter[16], shooter[17]);
    EXPECT_EQ(shooter, thrower);
    for (const char* member :
         {"EnemyBasic", "EnemyShooter", "EnemyThrower", "EnemyBasicAnimal", "EnemyBasicCharger"}) {
        const TypeInfo* type = TypeRegistry::instance().find(member);
        ASSERT_NE(type, nullptr) << member;
        for (const char* runTime :
             {"anim", "coll", "isDead", "isDeadTrigger", "isAttacking", "isPlayerOnSight"}) {
            // A fatal check, since the next line follows the pointer. The fields listed here
            // change during play and must not be open to a scene.
            ASSERT_NE(type->field(runTime), nullptr) << member << " " << runTime;
            EXPECT_FALSE(type->field(runTime)->authored) << member << " " << runTime;
        }
        for (const char* authored : {"MoveSpeed", "MaxDist", "attackRadius", "health", "attack"}) {
            ASSERT_NE(type->field(authored), nullptr) << member << " " << authored;
            EXPECT_TRUE(type->field(authored)->authored) << member << " " << authored;
        }
        EXPECT_TRUE(type->field("player")->required) << member;
    }
    // The shared field is called MaxDist. The wrong name has to throw, as a silent skip would
    // leave a member without the field.
    EXPECT_THROW(EnemyBase::table({"anim", "MaxDistance"}), std::logic_error);
}

} // namespace
