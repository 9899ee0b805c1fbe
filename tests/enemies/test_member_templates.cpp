// The member templates as scene data: tags, behaviours, what starts switched
// off, and that a scene can override their fields.
#include <set>

#include "MemberSupport.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyShooter.h"
#include "platform/Registry.h"

using namespace platform;
using enemy_testing::EnemyTest;

namespace {

// Templates are inspected as data, with no frame run. The first test compares each one in place
// with a table row: tag, order of behaviours, which of them start enabled, and the parts they
// need. The second loads a small scene from a temporary file into a world of its own and checks
// that named fields change while others keep the template's values.
TEST_F(EnemyTest, EveryMemberTemplateCarriesItsTagItsBehavioursAndItsVolumesSwitchedOff) {
    struct Case {
        const char* name;
        const char* tag;
        std::vector<const char*> behaviours;
        const char* handsOverTo; // a behaviour authored switched off, or nullptr
    };
    const std::vector<Case> cases{
        {"EnemyShooter", "Enemy", {"EnemyShooter"}, nullptr},
        {"EnemyThrower", "Enemy", {"EnemyThrower"}, nullptr},
        {"EnemyAnimalBite", "Enemy", {"EnemyBasicAnimal"}, nullptr},
        {"EnemyAnimalCharge", "Enemy", {"EnemyBasicAnimal"}, nullptr},
        {"EnemyCharger", "Enemy", {"EnemyBasicCharger"}, nullptr},
        {"EnemyWalker", "Enemy", {"EnemyWalkingToTarget", "EnemyBasic"}, "EnemyBasic"},
        {"EnemyJumper", "Enemy", {"EnemyJumpToTarget", "EnemyBasic"}, "EnemyBasic"},
        {"RunnerFromPlayer", "Untagged", {"RunAndJumpFromPlayer"}, nullptr},
        {"EnemyChargeClone", "EnemyChargerAttack", {"AttackSpawner"}, nullptr},
        {"EnemyChargeVolume", "EnemyChargerAttack", {"ImpactOnPlayer"}, nullptr},
        {"EnemyBiteWindow", "EnemyBasicAttack", {"EnemyBasicWeapon"}, nullptr},
    };
    for (const Case& c : cases) {
        const TemplateRef t = world().templateNamed(c.name);
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t.get()->tag(), c.tag) << c.name;
        for (std::size_t i = 0; i < c.behaviours.size(); ++i) {
            // Guards the index below: a template with too few behaviours ends the test before the
            // read goes out of range.
            ASSERT_LT(i, t.get()->behaviours().size()) << c.name;
            const Behaviour& b = *t.get()->behaviours()[i];
            // The approach comes first, so a hit it hands over reaches the melee enemy too.
            EXPECT_EQ(b.type().name, c.behaviours[i]) << c.name << " behaviour " << i;
            // For EnemyWalker the first behaviour must be on and EnemyBasic off, since the
            // approach enables it later. A null handsOverTo stops the test before the name
            // comparison, so every listed behaviour of that row must be on.
            EXPECT_EQ(b.enabled(), !(c.handsOverTo && b.type().name == c.handsOverTo)) << c.name;
            // Every part the behaviour needs is on the object.
            for (const Part part : b.type().needs) {
                const GameObject& o = *t.get();
                // Three kinds of part are looked up on the object; any other kind counts as
                // present.
                const bool present = part == Part::Collider    ? o.collider() != nullptr
                                     : part == Part::RigidBody ? o.rigidBody() != nullptr
                                     : part == Part::Animator  ? o.animator() != nullptr
                                                               : true;
                EXPECT_TRUE(present) << c.name << " lacks a part " << b.type().name << " needs";
            }
        }
    }
    // There are two ways of being off: the charge volume is a whole inactive object, while the
    // bite window and the jumper have just their collider disabled.
    EXPECT_FALSE(world().templateNamed("EnemyChargeVolume").get()->activeSelf()) << "authored inactive";
    EXPECT_FALSE(world().templateNamed("EnemyBiteWindow").get()->collider()->enabled()) << "authored off";
    EXPECT_FALSE(world().templateNamed("EnemyJumper").get()->collider()->enabled()) << "flies untouched";
    const GameObject& animal = *world().templateNamed("EnemyAnimalCharge").get();
    const auto* charge = animal.getBehaviour<fistfall::EnemyBasicAnimal>();
    // Within a template the references already point at its own children, which is what lets a
    // clone get its own pair.
    EXPECT_EQ(charge->attack->parent(), &animal) << "its own charge volume";
    EXPECT_EQ(charge->weapon->parent(), &animal) << "its own bite window";
}

TEST_F(EnemyTest, AMemberTemplateTakesFieldOverridesInAScene) {
    // Overrides are grouped by behaviour name. The player is given by object name and must come
    // out as a reference to that object.
    const std::string scene = testing_support::writeTempFile("override.json", R"({
      "name": "Override",
      "objects": [
        {"name": "Player", "tag": "Player"},
        {"name": "Shooter", "template": "EnemyShooter",
         "fields": {"EnemyShooter": {"player": "Player", "health": 7, "MaxDist": 20}}}
      ]
    })");
    World scratch;
    scratch.loadSceneFileNow(scene);
    const auto* s = scratch.findPath("Shooter")->getBehaviour<fistfall::EnemyShooter>();
    EXPECT_EQ(s->player.get(), scratch.findPath("Player"));
    // The scene writes a whole number, which has to arrive in a float field as 7.0.
    EXPECT_FLOAT_EQ(s->health, 7.0f);
    EXPECT_FLOAT_EQ(s->MaxDist, 20.0f);
    // The scene doesn't mention attackRadius, so this 7 comes from the template and not from the
    // health override.
    EXPECT_FLOAT_EQ(s->attackRadius, 7.0f) << "the rest as the template has it";
    EXPECT_TRUE(s->attack);
}

} // namespace
