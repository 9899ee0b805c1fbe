// The arena's layout as the enemies meet it: nobody waits at the spawn point,
// every kind of melee enemy is there, and the pit's edges turn enemies back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "core/PreferenceStore.h"
#include "enemies/EnemyBasic.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"

namespace {

using fistfall::EnemyBasic;

// Runs on the shipped training scene instead of a test scene, so a change to the arena's layout
// can fail these tests. The enemies are collected once in SetUp, and the pointers belong to the
// world.
class ArenaTest : public testing_support::SceneTest {
  public:
    void SetUp() override {
        freshStart("arena");
        loadAssetScene("training.json");
        for (platform::GameObject* o : world.allObjects()) {
            if (auto* e = o->getBehaviour<EnemyBasic>()) {
                enemies.push_back(e);
            }
        }
    }
    EnemyBasic& enemy(const std::string& path) { return *world.findPath(path)->getBehaviour<EnemyBasic>(); }

    platform::World& world = currentWorld();
    std::vector<EnemyBasic*> enemies;
};

TEST_F(ArenaTest, AllFourMeleeKindsCarryTheirWeaponsAndTheirLook) {
    std::set<int> kinds;
    for (EnemyBasic* e : enemies) {
        kinds.insert(e->enemyType);
        EXPECT_TRUE(e->weapon) << e->object().path();
        EXPECT_TRUE(e->player) << e->object().path();
        EXPECT_NE(e->object().look(), nullptr) << e->object().path();
    }
    // Comparing whole sets catches a missing kind as well as an unexpected one, while several
    // enemies of one kind are fine.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
    EXPECT_NE(world.findPath("Player")->look(), nullptr);
}

TEST_F(ArenaTest, APlayerStandingAtTheSpawnIsLeftAlone) {
    testing_support::runFrames(world, 300);
    for (EnemyBasic* e : enemies) {
        EXPECT_FALSE(e->isPlayerOnSight) << e->object().path();
    }
    // Sight is checked only at the end, but full health also shows that no harm done along the way
    // was left behind.
    EXPECT_FLOAT_EQ(fistfall::PlayerStatus::health, 100.0f);
}

TEST_F(ArenaTest, TheEdgesKeepAnEnemyFromWalkingOverThePit) {
    // On the strip south of the pit: only the knife fighter across the pit sees the player.
    testing_support::runFrames(world, 2);
    // The player's x of 12.5 lies within the hole's span of 11 to 14, so the knife fighter, coming
    // from the east, is drawn towards the edge.
    world.findPath("Player")->transform().setPosition(platform::Vec3(12.5f, 0.0f, -6.0f));
    EnemyBasic& knife = enemy("Enemies/EnemyKnife");
    float westmost = knife.transform().position().x;
    bool turnedBack = false;
    for (int frame = 0; frame < 900; ++frame) {
        world.runFrame(testing_support::kFrame);
        // The lowest x of the whole run is kept, because an enemy that crossed the edge and came
        // back would look fine at the end.
        westmost = std::min(westmost, knife.transform().position().x);
        // The edge flag may clear again once the enemy turns, so one sighting is remembered.
        turnedBack = turnedBack || knife.isOnEdge;
    }
    EXPECT_TRUE(turnedBack);
    // The limit leaves 0.35 m between the enemy's centre and the hole's edge at x 14.
    EXPECT_GT(westmost, 14.35f) << "its capsule never reached over the hole (x 11 to 14)";
    // Without this check, an enemy that never moved would pass the limit above.
    EXPECT_LT(westmost, 16.0f) << "it did come for the player";
    EXPECT_FALSE(enemy("Enemies/EnemyBat").isPlayerOnSight);
}

} // namespace
