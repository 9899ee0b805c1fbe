// Picking up the spear, aiming with the sweeping indicator, throwing, and the
// cooldown before the next pick-up.
#include <gtest/gtest.h>

#include <cmath>

#include "StatusFixture.h"
#include "core/GameControl.h"
#include "player/ObjectHandler.h"
#include "player/PlayerController.h"
#include "player/ThrowingObject.h"

namespace player_testing {
namespace {

using fistfall::GameControl;
using fistfall::ObjectHandler;
using fistfall::PlayerController;
using platform::Vec3;

constexpr float kDegrees = 0.017453292f;

class CarryTest : public StatusTest {
  public:
    Vec3 rackStand() { return at("SpearRack").transform().position() - Vec3(0, 1, 0); }
    // Into the rack's zone: the pick button comes with the first step spent inside.
    void enterZone() {
        teleport(rackStand());
        frames(1);
    }
    platform::GameObject& spear() { return at("Spear"); }
};

TEST_F(CarryTest, ThePickButtonIsOfferedOnlyInAPickUpZone) {
    frames(5);
    EXPECT_FALSE(at("Canvas/PickButton").activeSelf()) << "outside every zone";
    enterZone();
    EXPECT_TRUE(at("Canvas/PickButton").activeSelf());
    teleport(Vec3(0.0f));
    EXPECT_FALSE(at("Canvas/PickButton").activeSelf()) << "left the zone";
}

TEST_F(CarryTest, PickingPutsTheWeaponsAwayAndASecondPressDoesNothing) {
    at("Canvas/WeaponMenu").setActive(true);
    player->getBehaviour<PlayerController>()->ChangeToPistol();
    frames(1);
    ASSERT_TRUE(GameControl::isPistol);
    enterZone();
    handler->PickObject();
    EXPECT_EQ(ObjectHandler::pickObjectAmount, 1);
    EXPECT_TRUE(ObjectHandler::isPicked);
    EXPECT_TRUE(GameControl::isUnarmed);
    EXPECT_FALSE(at("Canvas/WeaponMenu").activeSelf());
    EXPECT_FALSE(at("Canvas/PunchButton").activeSelf());
    frames(2);
    EXPECT_FALSE(at("Canvas/PickButton").activeSelf()) << "carrying, even inside the zone";
    EXPECT_FALSE(GameControl::isPistol) << "the player's frame tick dropped the gun";
    EXPECT_FALSE(at("Player/Pistol").activeSelf());

    at("Canvas/WeaponMenu").setActive(true);
    handler->PickObject();
    EXPECT_TRUE(at("Canvas/WeaponMenu").activeSelf()) << "the second press was ignored";
}

TEST_F(CarryTest, TheCarriedObjectStandsUprightInTheHandAndTheThrowButtonShows) {
    handler->PickObject();
    frames(1);
    EXPECT_TRUE(at("Canvas/ThrowButtons").activeSelf());
    EXPECT_EQ(spear().transform().position(), at("Player/Hand").transform().position());
    const Vec3 forward = spear().transform().forward();
    EXPECT_NEAR(forward.y, 1.0f, 1e-5f);
    teleport(Vec3(3, 0, 3));
    EXPECT_EQ(spear().transform().position(), at("Player/Hand").transform().position()) << "it walks along";
}

TEST_F(CarryTest, TheThrowFollowsTheSweepingAim) {
    // The player faces 30 degrees; the aim's rest pose points straight ahead of it.
    struct Case {
        const char* name;
        int carriedFrames; // before the aim button: the hidden aim drifts meanwhile
        int aimingFrames;  // from the aim button to the throw button
        float elevation;   // degrees above the rest direction
    };
    const float step = 45.0f * static_cast<float>(kStep); // the aim turns this much per frame
    const std::vector<Case> cases{
        {"thrown at once after aiming", 0, 0, 0.0f},
        {"the sweep starts from rest whatever the drift", 20, 1, step},
        {"one second into the sweep", 20, 50, 45.0f},
        {"top of the sweep: straight up", 20, 100, 90.0f},
        // Up for 101 frame ticks (the last one before the wait ends), then 49 down.
        {"on the way down", 20, 150, 52 * step},
    };
    for (const Case& c : cases) {
        load();
        player->transform().setRotation(platform::quatFromYaw(30.0f));
        handler->PickObject();
        frames(c.carriedFrames);
        thrower->Aiming();
        frames(c.aimingFrames);
        thrower->Throw();
        const float e = c.elevation * kDegrees;
        const float yaw = 30.0f * kDegrees;
        const Vec3 expected =
            30.0f * Vec3(std::cos(e) * std::sin(yaw), std::sin(e), std::cos(e) * std::cos(yaw));
        const Vec3 v = spear().rigidBody()->velocity();
        EXPECT_NEAR(v.x, expected.x, 0.02f) << c.name;
        EXPECT_NEAR(v.y, expected.y, 0.02f) << c.name;
        EXPECT_NEAR(v.z, expected.z, 0.02f) << c.name;
    }
}

// A throw without a fresh aim: the hidden aim holds its rest pose while the object
// is only carried, so the throw goes straight ahead, however long the carry was.
TEST_F(CarryTest, AThrowWithoutAimingGoesStraightAheadAfterAnyCarry) {
    for (const float yaw : {0.0f, 180.0f}) {
        for (const int carried : {1, 10, 25, 60, 101, 150, 230, 400}) {
            load();
            player->transform().setRotation(platform::quatFromYaw(yaw));
            handler->PickObject();
            frames(carried);
            thrower->Throw();
            const Vec3 ahead = platform::forwardOf(platform::quatFromYaw(yaw));
            const Vec3 v = spear().rigidBody()->velocity();
            EXPECT_NEAR(glm::distance(v, 30.0f * ahead), 0.0f, 0.02f)
                << "yaw " << yaw << ", " << carried << " frames: " << v.x << " " << v.y << " " << v.z;
        }
    }
}

// Whenever the throw comes in the sweep, even in the tick where one sweep ends and
// the next begins, the object leaves ahead of the player or straight up, never behind.
TEST_F(CarryTest, NoThrowInTheSweepLeavesBehindThePlayer) {
    for (const float yaw : {0.0f, 180.0f}) {
        for (const int carried : {0, 25}) {
            for (const int aiming : {1, 99, 100, 101, 102, 199, 200, 201, 202, 203, 250, 401, 402}) {
                load();
                player->transform().setRotation(platform::quatFromYaw(yaw));
                handler->PickObject();
                frames(carried);
                thrower->Aiming();
                frames(aiming);
                thrower->Throw();
                const Vec3 ahead = platform::forwardOf(platform::quatFromYaw(yaw));
                const Vec3 v = spear().rigidBody()->velocity();
                EXPECT_GE(glm::dot(v, ahead), -0.05f)
                    << "yaw " << yaw << ", carried " << carried << ", aiming " << aiming;
                EXPECT_GE(v.y, -1.0f) << "not into the floor either; aiming " << aiming;
                EXPECT_NEAR(glm::length(v), 30.0f, 0.01f);
            }
        }
    }
}

TEST_F(CarryTest, TheThrowGivesTheControlsBackAndResetsTheAim) {
    handler->PickObject();
    PlayerController::isBlocking = true;
    frames(1);
    thrower->Aiming();
    frames(1);
    EXPECT_FALSE(PlayerController::isBlocking) << "starting to aim ends a block";
    EXPECT_FALSE(at("Canvas/BlockButton").activeSelf());
    EXPECT_TRUE(at("Player/ThrowingAim").activeSelf());
    frames(30);

    thrower->Throw();
    EXPECT_TRUE(at("Canvas/BlockButton").activeSelf());
    EXPECT_TRUE(at("Canvas/WeaponMenu").activeSelf());
    EXPECT_TRUE(at("Canvas/PunchButton").activeSelf());
    EXPECT_FALSE(at("Canvas/ThrowButtons").activeSelf());
    EXPECT_FALSE(at("Player/ThrowingAim").activeSelf());
    EXPECT_EQ(player->animator()->triggerCount("Throw"), 1);
    EXPECT_FALSE(ObjectHandler::isPicked);
    EXPECT_EQ(ObjectHandler::pickObjectAmount, 1) << "cooling down";
    EXPECT_FALSE(thrower->isAiming);
    const float sameness = std::fabs(glm::dot(at("Player/ThrowingAim").transform().rotation(),
                                              at("Player/AimInitial").transform().rotation()));
    EXPECT_NEAR(sameness, 1.0f, 1e-6f) << "the aim is back at rest";

    // The stopped sweep no longer turns anything, and no new one starts.
    frames(150);
    EXPECT_FALSE(thrower->isCoro);
    EXPECT_FALSE(thrower->isRotatingUp && thrower->isAiming);
}

TEST_F(CarryTest, AfterTheCooldownTheSameObjectComesBackToTheHand) {
    handler->PickObject();
    frames(1);
    thrower->Aiming();
    frames(1);
    thrower->Throw();
    frames(49); // the cooldown is 1 s
    EXPECT_EQ(ObjectHandler::pickObjectAmount, 1);
    EXPECT_TRUE(thrower->isReleased);
    const Vec3 hand = at("Player/Hand").transform().position();
    EXPECT_GT(glm::distance(spear().transform().position(), hand), 20.0f) << "it flies freely";
    frames(1);
    EXPECT_EQ(ObjectHandler::pickObjectAmount, 0);
    EXPECT_FALSE(thrower->isReleased);
    const Vec3 flying = spear().transform().position();
    frames(5);
    EXPECT_NEAR(glm::distance(spear().transform().position(), flying), 5 * 0.02f * 30.0f, 0.01f)
        << "not pulled back";

    enterZone();
    EXPECT_TRUE(at("Canvas/PickButton").activeSelf());
    handler->PickObject();
    frames(1);
    EXPECT_EQ(spear().transform().position(), at("Player/Hand").transform().position());
}

// A weapon thrown at the player stops where it lands and shows its handle; while
// the player holds something, the landed weapon stops hurting at once.
TEST(ThrownWeaponLanding, SwitchesItsColliderOffWhileThePlayerHoldsAnObject) {
    for (const bool held : {false, true}) {
        platform::StaticRegistry::instance().restoreStartValues();
        ObjectHandler::isPicked = held;
        platform::World world;
        world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/player/thrown_weapon.json");
        platform::GameObject* spear = world.findPath("Spear");
        testing_support::runFrames(world, 60);
        EXPECT_TRUE(world.findPath("Spear/Handle")->activeSelf()) << "held " << held;
        EXPECT_EQ(spear->rigidBody()->velocity(), Vec3(0.0f)) << "held " << held;
        EXPECT_EQ(spear->collider()->enabled(), !held) << "held " << held;
    }
}

} // namespace
} // namespace player_testing
