// The authored templates: what each carries, and that the melee ones fight.
#include "EnemyFixture.h"

#include <set>
#include <string>

#include "enemies/EnemyBasicWeapon.h"
#include "enemies/ProjectileAttackToTarget.h"
#include "world/DestroyOverTime.h"

using namespace platform;
using enemy_testing::EnemyTest;
using enemy_testing::kFramesPerSecond;

namespace {

// The authored templates are checked against tables of expected values: first read in place,
// without cloning, then the melee ones cloned and left to fight. The first test looks up each
// listed name in the fixture's world and compares tag, behaviour and colliders. The second gives a
// clone the player, runs it for two seconds, then counts attack triggers and hits. Both name the
// failing row in their messages.
TEST_F(EnemyTest, EveryEnemyTemplateCarriesItsTagAndBehaviour) {
    struct Case {
        const char* name;
        const char* tag;
        const char* behaviour;
    };
    const std::vector<Case> cases{
        {"EnemyMeleeStrike", "Enemy", "EnemyBasic"},
        {"EnemyMeleeSpear", "Enemy", "EnemyBasic"},
        {"EnemyMeleeBat", "Enemy", "EnemyBasic"},
        {"EnemyMeleeKnife", "Enemy", "EnemyBasic"},
        {"EnemyWeaponStrike", "EnemyBasicAttack", "EnemyBasicWeapon"},
        {"EnemyWeaponSpear", "EnemyBasicSpear", "EnemyBasicWeapon"},
        {"EnemyWeaponKnife", "EnemyBasicKnife", "EnemyBasicWeapon"},
        {"EnemyBullet", "EnemyPistolBullet", "AttackSpawner"},
        {"EnemyRock", "EnemyThrowObjectRock", "EnemyThrowObject"},
        {"ThrownObstacle", "Obstacle", "ObstacleThrowObject"},
        {"ThrownSpear", "EnemyBasicSpear", "ProjectileAttackToTarget"},
        {"EnemyHitEffect", "Untagged", "DestroyOverTime"},
    };
    for (const Case& c : cases) {
        const TemplateRef t = world().templateNamed(c.name);
        // A missing template ends the test here, because the lines below dereference it.
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t.get()->tag(), c.tag) << c.name;
        EXPECT_NE(t.get()->behaviour(c.behaviour), nullptr) << c.name;
        // A solid collider is accepted just on rows tagged Enemy. The tag is wrapped in a
        // std::string so that its text is compared and not two pointers. A template without
        // colliders passes.
        for (const auto& collider : t.get()->colliders()) {
            EXPECT_TRUE(collider->isTrigger() || std::string(c.tag) == "Enemy")
                << c.name << ": hit volumes are triggers";
        }
    }
    for (const char* weapon : {"EnemyWeaponStrike", "EnemyWeaponSpear", "EnemyWeaponKnife"}) {
        const GameObject& w = *world().templateNamed(weapon).get();
        EXPECT_FALSE(w.collider()->enabled()) << weapon << ": authored switched off";
        EXPECT_TRUE(w.getBehaviour<fistfall::EnemyBasicWeapon>()->impact) << weapon;
    }
    const GameObject& spear = *world().templateNamed("ThrownSpear").get();
    const GameObject* handle = spear.findChild("Handle");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->tag(), "HandleTrigger");
    EXPECT_FALSE(handle->activeSelf()) << "inactive in flight";
    // The field has to point at the template's own child, not merely at some object called Handle.
    EXPECT_EQ(spear.getBehaviour<fistfall::ProjectileAttackToTarget>()->handle.get(), handle);
    EXPECT_GT(
        world().templateNamed("EnemyHitEffect").get()->getBehaviour<fistfall::DestroyOverTime>()->duration,
        0.0f);
}

TEST_F(EnemyTest, EachMeleeTemplateStrikesThePlayerWithItsOwnWeapon) {
    struct Case {
        const char* name;
        int enemyType;
        const char* animation;
        const char* weaponTag;
    };
    const std::vector<Case> cases{
        {"EnemyMeleeStrike", 0, "Attack", "EnemyBasicAttack"},
        {"EnemyMeleeSpear", 1, "AttackSpear", "EnemyBasicSpear"},
        {"EnemyMeleeBat", 2, "AttackBat", "EnemyBasicAttack"},
        {"EnemyMeleeKnife", 3, "AttackKnife", "EnemyBasicKnife"},
    };
    // Sets collapse duplicates, so their final size tells how many rows differ. The colour is
    // stored as a vector of floats because that can be ordered, and without alpha, so tints
    // differing in alpha alone count as equal.
    std::set<std::vector<float>> colours;
    std::set<std::string> models;
    for (const Case& c : cases) {
        // The strike and bat rows expect the same weapon tag with a count of one, so hits must
        // start from nothing on each row.
        SetUp();
        GameObject* fighter = clone(c.name, {-28.8f, 0.0f, 0.0f}, quatFromYaw(-90.0f));
        auto* basic = fighter->getBehaviour<fistfall::EnemyBasic>();
        basic->player = ObjectRef(player);
        EXPECT_EQ(basic->enemyType, c.enemyType) << c.name;
        EXPECT_EQ(basic->weapon->tag(), c.weaponTag) << c.name;
        // A reference still pointing at the template's weapon would have the template as parent,
        // so this proves that cloning redirected it.
        EXPECT_EQ(basic->weapon->parent(), fighter) << c.name << ": the weapon is the clone's own";
        ASSERT_NE(fighter->look(), nullptr) << c.name;
        EXPECT_EQ(fighter->look()->model, c.name) << c.name << " is drawn as its own figure";
        models.insert(fighter->look()->model);
        const glm::vec4 colour = fighter->look()->tint;
        colours.insert({colour.x, colour.y, colour.z});
        // Long enough for one full attack and too short for a second: both counts below must be
        // exactly one.
        frames(2 * kFramesPerSecond);
        EXPECT_EQ(fighter->animator()->triggerCount(c.animation), 1) << c.name;
        EXPECT_EQ(hits().count(c.weaponTag), 1) << c.name;
    }
    EXPECT_EQ(colours.size(), cases.size()) << "a colour per type";
    EXPECT_EQ(models.size(), cases.size()) << "a figure per type";
}

} // namespace
