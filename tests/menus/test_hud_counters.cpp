// The HUD's counters show the values a frame ends with, also when whatever changes
// them ticks after the HUD (anything cloned during play does).
#include <gtest/gtest.h>

#include <string>

#include "../enemies/EnemyFixture.h"
#include "core/GameControl.h"
#include "platform/Registry.h"

namespace enemy_testing {
namespace {

using fistfall::GameControl;

// Fires one pistol shot in its frame tick, as the player's combat does.
class ShotProbe : public platform::Behaviour {
  public:
    void onFrameTick() override { --GameControl::pistolAmmo; }
};
const platform::BehaviourType<ShotProbe> shotProbeType{"TestHudShotProbe", {}};

class HudCounterTest : public EnemyTest {
  public:
    void SetUp() override {
        EnemyTest::SetUp();
        hud = world().instantiate(world().templateNamed("Hud"), platform::Vec3(640, 360, 0),
                                  platform::Quat(1, 0, 0, 0));
        ASSERT_NE(hud, nullptr);
        frames(1); // the HUD's creation step
    }
    std::string text(const std::string& child) const {
        return world().findPath("Hud/" + child)->widget()->text;
    }

    platform::GameObject* hud = nullptr;
};

TEST_F(HudCounterTest, AKillByAnEnemyClonedInPlayShowsInTheFrameItIsCounted) {
    GameControl::killCount = 41;
    platform::GameObject* late = world().instantiate(*enemyObject);
    ASSERT_NE(late, nullptr);
    auto* clone = late->getBehaviour<fistfall::EnemyBasic>();
    frames(2);
    ASSERT_EQ(text("KillText"), "41");
    clone->isDead = true; // its next frame tick counts the death
    frames(1);
    ASSERT_EQ(GameControl::killCount, 42) << "the death was counted in this frame";
    EXPECT_EQ(text("KillText"), "42");
    frames(1);
    EXPECT_EQ(text("KillText"), "42") << "counted once";
}

TEST_F(HudCounterTest, AShotFiredByAnObjectThatTicksLaterShowsInItsFrame) {
    GameControl::isPistol = true;
    GameControl::pistolAmmo = 12;
    platform::GameObject& shooter = world().createObject("Shooter");
    shooter.addBehaviour("TestHudShotProbe");
    world().addToScene(shooter);
    for (int shot = 1; shot <= 3; ++shot) {
        frames(1);
        EXPECT_EQ(text("AmmoText"), std::to_string(12 - shot)) << "shot " << shot;
    }
}

// The ammunition shows with a gun in hand and hides with bare fists, from the
// frame the weapon changes; the kills show always.
TEST_F(HudCounterTest, AmmunitionShowsOnlyWithAGunInHand) {
    struct Step {
        const char* what;
        bool pistol, shotgun;
        bool shown;
    };
    const Step steps[] = {
        {"bare fists", false, false, false},     {"the pistol", true, false, true},
        {"back to fists", false, false, false},  {"the shotgun", false, true, true},
        {"the pistol again", true, false, true}, {"fists once more", false, false, false},
    };
    for (const Step& s : steps) {
        GameControl::isPistol = s.pistol;
        GameControl::isRifle = s.shotgun;
        GameControl::isUnarmed = !s.pistol && !s.shotgun;
        frames(1);
        for (const char* part : {"AmmoLabel", "AmmoText"}) {
            EXPECT_EQ(world().findPath("Hud/" + std::string(part))->activeInHierarchy(), s.shown)
                << s.what << ": " << part;
        }
        EXPECT_TRUE(world().findPath("Hud/KillText")->activeInHierarchy()) << s.what;
    }
}

} // namespace
} // namespace enemy_testing
