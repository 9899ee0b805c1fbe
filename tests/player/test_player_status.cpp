// The player's health: damage by the tag of what touches it, pickups,
// regeneration, death and the death menu, and falls into pits.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "StatusFixture.h"
#include "core/GameControl.h"
#include "player/PlayerController.h"
#include "player/PlayerFallingRespawn.h"
#include "player/PlayerStatus.h"

namespace player_testing {
namespace {

using fistfall::GameControl;
using fistfall::PlayerController;
using fistfall::PlayerStatus;
using platform::Vec3;

// Checks how health, its related flags and the screen react to hits, pickups, regeneration and
// pits by running a small scene frame by frame. The tests share static state (health, isDead,
// isBlocking, killCount, pistolAmmo) that outlives a scene, so a case calls load() to begin
// afresh. Kill counts must be set before load(), and health after it, because loading works out
// health from the kills and overwrites it. hit(), teleport() and frames() then advance the world,
// and results are read from the statics, the widgets and the player object. expectVec compares
// vectors axis by axis within 0.001.
void expectVec(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(StatusTest, CreationSetsHealthAndTheBarByLifetimeKills) {
    struct Case {
        int kills;
        float health;
        float barMax;
    };
    // 199 and 200 sit on either side of the step from 100 to 150 health. 199 is also past 50
    // kills, so that case expects one frame of regeneration on top of 100.
    for (const Case c : {Case{0, 100, 100}, Case{199, 100, 100}, Case{200, 150, 150}}) {
        GameControl::killCount = c.kills;
        PlayerStatus::isDead = true; // left over from a death in the previous scene
        PlayerStatus::health = -5.0f;
        load();
        const std::string what = "kills " + std::to_string(c.kills);
        // With 50+ kills each frame tick adds its frame time after the cap.
        const float regenerated = c.kills >= 50 ? static_cast<float>(kStep) : 0.0f;
        EXPECT_NEAR(PlayerStatus::health, c.health + regenerated, 1e-4f) << what;
        EXPECT_FALSE(PlayerStatus::isDead) << what;
        EXPECT_EQ(at("Canvas/HealthBar").widget()->maxValue, c.barMax) << what;
        // The bar must show the capped value exactly, without the frame of regeneration that
        // health already carries.
        EXPECT_EQ(at("Canvas/HealthBar").widget()->value(), c.barMax) << what;
    }
}

TEST_F(StatusTest, EachAttackTagHurtsAndPushesItsOwnWay) {
    // The player faces 30 degrees; each volume faces +X, so pushes along the
    // attacker's facing and along the player's back are told apart.
    const Vec3 facing(0.5f, 0.0f, std::sqrt(3.0f) / 2.0f);
    const Vec3 attacker(1.0f, 0.0f, 0.0f);
    struct Case {
        const char* tag;
        float damage;
        float blockedDamage;
        std::optional<Vec3> velocity; // none: the hit leaves the velocity alone
    };
    // One velocity serves both stances because blocking lowers the damage and leaves the push
    // alone. A basic attack gives 0.5 * -8 = -4 on x and about -6.93 on z, backwards from where
    // the player looks, while the charger gives (100, 0, 0).
    const std::vector<Case> cases{
        {"EnemyChargerAttack", 20, 10, attacker * 100.0f},
        {"EnemyBasicAttack", 15, 5, facing * -8.0f},
        {"EnemyBasicSpear", 30, 10, facing * -8.0f},
        {"EnemyBasicKnife", 25, 10, facing * -8.0f},
        {"EnemySeaMonster", 35, 15, facing * -8.0f},
        {"EnemyThrowObjectRock", 25, 8, attacker * 8.0f},
        {"Obstacle", 15, 5, facing * -12.0f},
        {"EnemyPistolBullet", 35, 25, attacker * 10.0f},
        {"Enemy", 0, 0, std::nullopt},
        {"enemyBasicAttack", 0, 0, std::nullopt}, // tags are case-sensitive
    };
    for (const Case& c : cases) {
        for (const bool blocking : {false, true}) {
            // A fresh scene per tag and stance keeps damage from adding up: the unblocked hits in
            // the table total 200, enough to kill the player twice.
            load();
            const std::string what = std::string(c.tag) + (blocking ? " while blocking" : "");
            player->transform().setRotation(platform::quatFromYaw(30.0f));
            PlayerController::isBlocking = blocking;
            const Vec3 before = player->rigidBody()->velocity();
            // Yaw 90 turns the volume's forward to +X, the attacker vector, just as yaw 30 turns
            // the player's to (sin 30, 0, cos 30).
            hit(c.tag, 90.0f);
            EXPECT_FLOAT_EQ(PlayerStatus::health, 100.0f - (blocking ? c.blockedDamage : c.damage)) << what;
            if (c.velocity) {
                expectVec(player->rigidBody()->velocity(), *c.velocity, what);
            } else {
                // The 0.2 leaves room for what an ordinary frame does to the velocity. The weakest
                // push in the table has length 8, so a real push cannot slip through.
                EXPECT_LT(glm::length(player->rigidBody()->velocity() - before), 0.2f) << what;
            }
            EXPECT_FALSE(PlayerStatus::isDead) << what;
        }
    }
}

TEST_F(StatusTest, SevenPunchesKillAndTheDeathMenuComesThreeSecondsLaterThenTimeStops) {
    // Six hits of 15 leave 100 - 90 = 10, and the seventh gives -5: health is not clamped at zero,
    // though the bar is expected to stop there.
    for (int i = 0; i < 6; ++i) {
        hit("EnemyBasicAttack");
    }
    EXPECT_FLOAT_EQ(PlayerStatus::health, 10.0f);
    EXPECT_FALSE(PlayerStatus::isDead);
    hit("EnemyBasicAttack"); // the killing blow
    EXPECT_FLOAT_EQ(PlayerStatus::health, -5.0f);
    EXPECT_TRUE(PlayerStatus::isDead);
    EXPECT_TRUE(player->animator()->getBool("IsDying"));
    EXPECT_EQ(at("Canvas/HealthBar").widget()->value(), 0.0f);

    // A further hit while dead still hurts; the menu keeps to the first blow's time.
    frames(49);
    hit("EnemyBasicAttack");
    EXPECT_FLOAT_EQ(PlayerStatus::health, -20.0f);
    // The second hit used a frame of its own, so 49 + 1 + 99 = 149 frames of 0.02 s have passed.
    // Had that hit restarted the wait, the menu would not appear on the next frame.
    frames(99); // 2.98 s after the killing blow
    EXPECT_FALSE(at("Canvas/DeathMenu").activeSelf());
    frames(1);
    EXPECT_TRUE(at("Canvas/DeathMenu").activeSelf());
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    frames(24);
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    frames(1); // 0.5 s after the menu
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    const double frozenAt = world.time().time();
    const Vec3 frozenPlayer = player->transform().position();
    // Frames are still run at time scale 0, which shows that the clock and the player stand still
    // rather than the loop having ended.
    frames(30);
    EXPECT_EQ(world.time().time(), frozenAt);
    EXPECT_EQ(player->transform().position(), frozenPlayer);
}

TEST_F(StatusTest, ACarsTriggerKillsEvenABlockerItsBodyCostsTwenty) {
    struct Case {
        bool trigger;
        bool blocking;
        float health;
    };
    for (const Case c :
         {Case{true, false, 0}, Case{true, true, 0}, Case{false, false, 80}, Case{false, true, 80}}) {
        load();
        const std::string what =
            std::string(c.trigger ? "trigger" : "body") + (c.blocking ? ", blocking" : "");
        PlayerController::isBlocking = c.blocking;
        // hit() brings a trigger volume, so the solid body has to be built by hand. Its last
        // argument, false, makes it a collider that blocks instead of a trigger.
        if (c.trigger) {
            hit("Car");
        } else {
            platform::ShapeDesc box;
            box.size = Vec3(1.0f, 2.0f, 1.0f);
            platform::GameObject& car =
                testing_support::placedCollider(world, "Car", box, Vec3(0.8f, 1.0f, 0.0f), false);
            // The tag must be set before the frame runs, because the contact in that step picks
            // its damage by tag.
            car.setTag("Car");
            frames(1);
        }
        EXPECT_FLOAT_EQ(PlayerStatus::health, c.health) << what;
        EXPECT_EQ(PlayerStatus::isDead, c.health <= 0.0f) << what;
    }
}

// A pickup tagged `tag` on the player; it is taken at the next physics step.
platform::ObjectRef dropPickup(StatusTest& t, const std::string& tag) {
    platform::GameObject& pickup = t.volumeOnPlayer(tag);
    pickup.addBehaviour("Pickup");
    // A handle is returned because taking the pickup destroys it. The handle then tests false,
    // where a plain reference would dangle.
    return pickup.handle();
}

TEST_F(StatusTest, AHealthPickupOvershootsForOneFrameThenTheCapHolds) {
    struct Case {
        int kills;
        float cap;
        float regeneration; // what the frame tick adds after capping
    };
    for (const Case c : {Case{0, 100, 0}, Case{200, 150, static_cast<float>(kStep)}}) {
        GameControl::killCount = c.kills;
        load();
        const std::string what = "kills " + std::to_string(c.kills);
        PlayerStatus::health = 90.0f;
        const platform::ObjectRef pickup = dropPickup(*this, "Health");
        // Dropping what was recorded during loading makes seen[0] the frame in which the pickup is
        // taken, with one health reading per frame from there.
        probe->seen.clear();
        frames(3);
        ASSERT_EQ(probe->seen.size(), 3u);
        // 90 + 100 = 190 stands for this frame, and the cap follows in the next. With 200 kills
        // the later frames read 150.02 both times, since capping again before adding stops the
        // regeneration from piling up.
        EXPECT_FLOAT_EQ(probe->seen[0], 190.0f) << what;
        EXPECT_NEAR(probe->seen[1], c.cap + c.regeneration, 1e-4f) << what;
        EXPECT_NEAR(probe->seen[2], c.cap + c.regeneration, 1e-4f) << what;
        EXPECT_EQ(at("Canvas/HealthBar").widget()->value(), c.cap) << what;
        EXPECT_FALSE(pickup) << what << ": the pickup is gone";
    }
}

TEST_F(StatusTest, AnAmmoPickupSetsTwelveShots) {
    GameControl::pistolAmmo = 5;
    const platform::ObjectRef pickup = dropPickup(*this, "Ammo");
    frames(1);
    // The pickup sets the count instead of adding to it: 5 + 12 would have given 17.
    EXPECT_EQ(GameControl::pistolAmmo, 12);
    EXPECT_FLOAT_EQ(PlayerStatus::health, 100.0f);
    EXPECT_FALSE(pickup);
}

TEST_F(StatusTest, APickupOnlyGoesToThePlayer) {
    platform::ShapeDesc box;
    box.size = Vec3(0.6f);
    platform::GameObject& pickup =
        testing_support::placedCollider(world, "Medkit", box, Vec3(0, 1, 30), true);
    pickup.setTag("Health");
    pickup.addBehaviour("Pickup");
    // The crate overlaps the medkit and gives it something to touch, while the player is 30 units
    // away. A pickup that reacted to any collider would vanish here.
    testing_support::placedCollider(world, "Crate", box, Vec3(0, 1, 30), false);
    frames(2);
    EXPECT_TRUE(pickup.handle());
    EXPECT_FLOAT_EQ(PlayerStatus::health, 100.0f);
}

TEST_F(StatusTest, VeteransRegenerateOnePointASecond) {
    struct Case {
        int kills;
        float after10s;
    };
    // 49 and 50 mark the edge where regeneration begins. 500 frames of 0.02 s are 10 s, so 40
    // rises to 50, far enough below the cap of 100 not to meet it.
    for (const Case c : {Case{60, 50}, Case{49, 40}, Case{50, 50}}) {
        GameControl::killCount = c.kills;
        load();
        PlayerStatus::health = 40.0f;
        frames(500);
        EXPECT_NEAR(PlayerStatus::health, c.after10s, 1e-3f) << "kills " << c.kills;
    }
}

TEST_F(StatusTest, APitReturnsThePlayerToTheLastCheckpointPassed) {
    struct Case {
        std::vector<const char*> checkpoints;
        int place;
        const char* point;
    };
    const std::vector<Case> cases{
        {{}, 0, "Start"},
        {{"One"}, 1, "AfterOne"},
        {{"Two"}, 2, "AfterTwo"},
        {{"Three"}, 3, "AfterThree"},
        {{"Three", "One"}, 1, "AfterOne"}, // passing an earlier one again moves the point back
    };
    for (const Case& c : cases) {
        load();
        std::string what = "checkpoints";
        for (const char* name : c.checkpoints) {
            what += std::string(" ") + name;
            teleport(at(std::string("Checkpoints/") + name).transform().position() - Vec3(0, 1, 0));
            // Going back to the origin takes the player out of the checkpoint, so the next one, or
            // the pit, is entered from outside.
            teleport(Vec3(0.0f));
        }
        EXPECT_EQ(respawn->respawnPlace, c.place) << what;
        teleport(at("Pit").transform().position() - Vec3(0, 1, 0));
        EXPECT_EQ(player->transform().position(),
                  at(std::string("RespawnPoints/") + c.point).transform().position())
            << what;
        // One fall costs 20 of the 100 health, and the player carries on without the menu.
        EXPECT_FLOAT_EQ(PlayerStatus::health, 80.0f) << what;
        EXPECT_FALSE(at("Canvas/DeathMenu").activeSelf()) << what;
    }
}

TEST_F(StatusTest, APitWithTwentyHealthOrLessEndsTheRunAtOnce) {
    struct Case {
        float health;
        bool dies;
    };
    // 20 and 21 mark the edge: 20 - 20 = 0 ends the run, 21 - 20 = 1 does not. With 7 the result
    // must be 0, not -13, unlike a hit, which can leave health negative.
    for (const Case c : {Case{20, true}, Case{7, true}, Case{21, false}}) {
        load();
        const std::string what = "health " + std::to_string(c.health);
        PlayerStatus::health = c.health;
        teleport(at("Pit").transform().position() - Vec3(0, 1, 0));
        EXPECT_FLOAT_EQ(PlayerStatus::health, c.dies ? 0.0f : c.health - 20.0f) << what;
        // The menu and the stopped clock are expected as soon as the fall is over, without the 3 s
        // and 0.5 s waits that follow a deadly hit.
        EXPECT_EQ(at("Canvas/DeathMenu").activeSelf(), c.dies) << what;
        EXPECT_EQ(PlayerStatus::isDead, c.dies) << what;
        EXPECT_EQ(world.time().timeScale(), c.dies ? 0.0f : 1.0f) << what;
        EXPECT_EQ(at("Player/FallDetector").activeSelf(), !c.dies) << what;
        // The player is moved to the start in the deadly cases too.
        EXPECT_EQ(player->transform().position(), at("RespawnPoints/Start").transform().position()) << what;
    }
}

} // namespace
} // namespace player_testing
