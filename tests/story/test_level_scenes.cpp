// The level scenes as authored: each holds exactly as many counted enemies as its
// director's last kill value, of the kinds whose deaths raise that level's counter,
// its death menu starts the level again, and the dog joins once level 5 is cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/SceneFixture.h"
#include "core/PreferenceStore.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "story/Level10Script.h"
#include "story/Level1Script.h"
#include "story/Level2Script.h"
#include "story/Level3Script.h"
#include "story/Level5Script.h"
#include "story/Level6Script.h"
#include "story/Level7Script.h"
#include "story/Level9Script.h"

namespace {

// The behaviours whose one-time death handling raises the kill tally.
const std::vector<std::string> kCountedKinds{"EnemyBasic", "EnemyBasicAnimal", "EnemyBasicCharger",
                                             "EnemyShooter", "EnemyThrower"};

struct LevelRow {
    int buildIndex;
    const char* director;
    int lastValue;
    // Counted kinds whose deaths this level's counter ignores: the level holds none.
    std::vector<std::string> ignoredKinds;
    // Where the player stands in the scene: on level 9 it rides aboard the ferry.
    std::string player = "Player";
};

const std::vector<LevelRow> kLevels{
    {1, "Level1Script", fistfall::Level1Script::kLastValue, {}},
    {2, "Level2Script", fistfall::Level2Script::kLastValue, {}},
    {3, "Level3Script", fistfall::Level3Script::kLastValue, {}},
    {5, "Level5Script", fistfall::Level5Script::kLastValue, {"EnemyShooter", "EnemyThrower"}},
    {6, "Level6Script", fistfall::Level6Script::kLastValue, {}},
    {7, "Level7Script", fistfall::Level7Script::kLastValue, {}},
    {9, "Level9Script", fistfall::Level9Script::kLastValue, {}, "Ferry/Player"},
    {10, "Level10Script", fistfall::Level10Script::kLastValue, {}},
};

class LevelScene : public testing_support::SceneTest {};

TEST_F(LevelScene, HoldsAsManyCountedEnemiesAsItsDirectorsLastValue) {
    for (const LevelRow& row : kLevels) {
        SCOPED_TRACE("build index " + std::to_string(row.buildIndex));
        freshStart("level-scene");
        newWorld();
        loadTestScene(row.buildIndex);
        int directors = 0;
        int counted = 0;
        std::map<std::string, int> byKind;
        for (platform::GameObject* o : currentWorld().allObjects()) {
            directors += o->behaviour(row.director) ? 1 : 0;
            for (const std::string& kind : kCountedKinds) {
                if (o->behaviour(kind)) {
                    ++byKind[kind];
                    ++counted;
                }
            }
        }
        EXPECT_EQ(directors, 1);
        int ignored = 0;
        for (const std::string& kind : row.ignoredKinds) {
            EXPECT_EQ(byKind[kind], 0) << kind << " does not count in this level";
            ignored += byKind[kind];
        }
        EXPECT_EQ(counted - ignored, row.lastValue);
    }
}

// A border opens at a kill value: exactly that many counted enemies stand west of it,
// the way the lane runs, so the value can be reached before the border is passed.
struct BorderRow {
    int buildIndex;
    const char* director;
    std::vector<std::pair<std::string, int>> borders; // director field, kill value
};

const std::vector<BorderRow> kBorders{
    {6, "Level6Script", {{"border1", 3}, {"border2", 13}, {"border3", 22}, {"border4", 31}, {"border5", 41}}},
    {7,
     "Level7Script",
     {{"border", 3}, {"border2", 5}, {"border3", 9}, {"border4", 14}, {"border5", 18}, {"border6", 23}}},
};

TEST_F(LevelScene, EachBorderHasAsManyCountedEnemiesBeforeItAsItsKillValue) {
    for (const BorderRow& row : kBorders) {
        SCOPED_TRACE("build index " + std::to_string(row.buildIndex));
        freshStart("level-borders");
        newWorld();
        loadTestScene(row.buildIndex);
        platform::World& world = currentWorld();
        const platform::Behaviour* director = nullptr;
        std::vector<float> enemyX;
        for (platform::GameObject* o : world.allObjects()) {
            if (o->behaviour(row.director)) {
                director = o->behaviour(row.director);
            }
            for (const std::string& kind : kCountedKinds) {
                if (o->behaviour(kind)) {
                    enemyX.push_back(o->transform().position().x);
                }
            }
        }
        ASSERT_NE(director, nullptr);
        float previous = -1e9f;
        for (const auto& [field, value] : row.borders) {
            const platform::Json path = director->type().field(field)->dump(*director);
            ASSERT_TRUE(path.is_string()) << field;
            const platform::GameObject* border = world.findPath(path.get<std::string>());
            ASSERT_NE(border, nullptr) << field;
            EXPECT_TRUE(border->activeSelf()) << field << " starts closed";
            EXPECT_TRUE(border->compareTag("Border")) << field;
            const float x = border->transform().position().x;
            EXPECT_GT(x, previous) << field << " lies on along the lane";
            previous = x;
            const auto before = std::count_if(enemyX.begin(), enemyX.end(), [x](float e) { return e < x; });
            EXPECT_EQ(before, value) << field;
        }
    }
}

TEST_F(LevelScene, RetryOnTheDeathMenuStartsTheSameLevelAgain) {
    for (const LevelRow& row : kLevels) {
        SCOPED_TRACE("build index " + std::to_string(row.buildIndex));
        freshStart("level-retry");
        newWorld();
        loadTestScene(row.buildIndex);
        platform::World& world = currentWorld();
        testing_support::runFrames(world, 90);
        const platform::Vec3 spawn = world.findPath(row.player)->transform().position();
        world.findPath(row.player)->transform().setPosition(spawn + platform::Vec3(12.0f, 0.0f, 0.0f));
        world.findPath("DeathMenu")->setActive(true);
        const platform::Widget* retry = world.findPath("DeathMenu/RetryButton")->widget();
        ASSERT_NE(retry, nullptr);
        for (const platform::UiBinding& call : retry->onClick) {
            world.invoke(call);
        }
        world.runFrame(testing_support::kFrame);
        EXPECT_EQ(world.sceneIndex(), row.buildIndex);
        const platform::Vec3 again = world.findPath(row.player)->transform().position();
        EXPECT_NEAR(again.x, spawn.x, 0.5f) << "a fresh copy of the level";
        EXPECT_FALSE(world.findPath("DeathMenu")->activeSelf());
    }
}

// The dog walks with the player in every level once level 5 is cleared, replays included,
// and its skill button shows once level 8 is.
TEST_F(LevelScene, TheDogFollowsThePlayerOnceLevel5IsClearedAndItsSkillOnceLevel8Is) {
    for (const LevelRow& row : kLevels) {
        for (const int cleared : {4, 5, 8}) {
            SCOPED_TRACE("build index " + std::to_string(row.buildIndex) + ", " + std::to_string(cleared) +
                         " levels cleared");
            freshStart("level-dog");
            for (int level = 1; level <= cleared; ++level) {
                fistfall::PreferenceStore::SetBool("level" + std::to_string(level) + "clear", true);
            }
            fistfall::PreferenceStore::Flush();
            fistfall::PreferenceStore::reset();
            newWorld();
            loadTestScene(row.buildIndex);
            testing_support::runFrames(currentWorld(), 240);
            const platform::GameObject* dog = currentWorld().findPath(row.player + "/PetDog");
            ASSERT_NE(dog, nullptr);
            EXPECT_EQ(dog->activeInHierarchy(), cleared >= 5);
            EXPECT_EQ(currentWorld().findPath("Canvas/SkillButton")->activeSelf(), cleared >= 8);
        }
    }
}

} // namespace

namespace {

// A charge's blow throws the player at 100 units a second, two units a physics step,
// which carries it through a thin wall from close by. Aboard the ferry of level 9,
// with the stern gate shut behind, no blow throws the player overboard, from
// wherever it stands and whichever way it lands.
TEST_F(LevelScene, Level9FerryKeepsAPlayerThrownAtItsRailsAboard) {
    struct Throw {
        platform::Vec3 direction;
        platform::Vec3 wall; // a point of the wall's inner face, about the ferry
    };
    const Throw throws[] = {{{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -4.0f}},
                            {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 4.0f}},
                            {{1.0f, 0.0f, 0.0f}, {18.0f, 0.0f, 0.0f}},
                            {{-1.0f, 0.0f, 0.0f}, {-22.0f, 0.0f, 0.0f}}};
    for (const Throw& blow : throws) {
        for (const float distance : {0.8f, 1.2f, 1.6f, 2.0f, 2.4f}) {
            SCOPED_TRACE("thrown along " + std::to_string(blow.direction.x) + ", " +
                         std::to_string(blow.direction.z) + " from " + std::to_string(distance));
            freshStart("level-ferry");
            newWorld();
            loadTestScene(9);
            platform::World& world = currentWorld();
            testing_support::runFrames(world, 2);
            platform::GameObject& ferry = *world.findPath("Ferry");
            platform::GameObject& player = *world.findPath("Ferry/Player");
            world.findPath("Ferry/SternGate")->setActive(true);
            const platform::Vec3 from =
                blow.wall - blow.direction * distance + platform::Vec3(0.0f, 0.02f, 0.0f);
            player.transform().setPosition(ferry.transform().position() + from);
            testing_support::runFrames(world, 3);
            player.rigidBody()->setVelocity(blow.direction * 100.0f);
            testing_support::runFrames(world, 60);
            const platform::Vec3 aboard = player.transform().position() - ferry.transform().position();
            EXPECT_LT(std::abs(aboard.z), 4.0f);
            EXPECT_GT(aboard.x, -22.2f);
            EXPECT_LT(aboard.x, 18.0f);
            EXPECT_NEAR(aboard.y, 0.0f, 0.1f) << "standing aboard";
        }
    }
}

// The A key sets the ferry off on its closing ride at any time. A player who has not
// stepped aboard stays ashore, on the quay or the end of the gangway, standing on solid
// ground while the ferry sails and after the win menu shows.
TEST_F(LevelScene, Level9AKeyBeforeBoardingLeavesThePlayerStandingAshore) {
    struct Case {
        const char* where;
        float x; // on the lane, where the press finds the player
    };
    const Case cases[] = {{"where the level starts", -14.0f},
                          {"on the quay's end", -5.0f},
                          {"on the gangway", -2.5f},
                          {"on the gangway's lip", -0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        freshStart("level-ferry-key");
        newWorld();
        loadTestScene(9);
        platform::World& world = currentWorld();
        testing_support::runFrames(world, 2);
        platform::GameObject& player = *world.findPath("Ferry/Player");
        player.transform().setPosition(platform::Vec3(c.x, 0.02f, 0.0f));
        testing_support::runFrames(world, 30);
        const platform::Vec3 stood = player.transform().position();
        world.input().pressKey("a");
        testing_support::runFrames(world, 60 * 11);
        ASSERT_TRUE(world.findPath("WinMenu")->activeSelf());
        EXPECT_GT(world.findPath("Ferry")->transform().position().x, 200.0f) << "the ferry has sailed";
        testing_support::runFrames(world, 120);
        const platform::Vec3 at = player.transform().position();
        EXPECT_NEAR(at.y, 0.0f, 0.1f) << "standing, not falling";
        EXPECT_NEAR(at.x, stood.x, 2.0f) << "left where it stood, give or take the gangway's drag";
        EXPECT_LT(at.x, 4.0f) << "ashore";
    }
}

} // namespace

namespace {

// The same blow on the open lanes: the walls and borders of an area are deep enough
// that a player thrown at them from close by stays on the lane, in level 1 (built
// from the area template, its entry border shut) and in level 5 (its own yard).
TEST_F(LevelScene, LanesKeepAPlayerThrownAtTheirWallsAndBorders) {
    struct Lane {
        int index;
        const char* border; // shut for the test
        platform::Vec3 centre;
        float halfLength;
    };
    const Lane lanes[] = {{1, "FishMarket/EntryBorder", {0.0f, 0.0f, 0.0f}, 10.0f},
                          {5, "Lane/NetYard/Gate", {0.0f, 0.0f, 0.0f}, 22.0f}};
    const platform::Vec3 directions[] = {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}};
    for (const Lane& lane : lanes) {
        for (const platform::Vec3& direction : directions) {
            for (const float distance : {0.6f, 1.2f, 2.0f}) {
                SCOPED_TRACE("level " + std::to_string(lane.index) + " thrown along " +
                             std::to_string(direction.x) + ", " + std::to_string(direction.z) + " from " +
                             std::to_string(distance));
                freshStart("lane-throw");
                newWorld();
                loadTestScene(lane.index);
                platform::World& world = currentWorld();
                testing_support::runFrames(world, 2);
                world.findPath(lane.border)->setActive(true);
                platform::GameObject& player = *world.findPath("Player");
                // The inner face of the wall or border the blow aims at.
                const platform::Vec3 face =
                    direction.x != 0.0f ? platform::Vec3(-lane.halfLength + 1.2f, 0.0f, 0.0f)
                                        : platform::Vec3(0.0f, 0.0f, direction.z < 0.0f ? -3.1f : 2.4f);
                const platform::Vec3 from =
                    lane.centre + face - direction * distance + platform::Vec3(0, 0.02f, 0);
                player.transform().setPosition(from);
                testing_support::runFrames(world, 3);
                player.rigidBody()->setVelocity(direction * 100.0f);
                testing_support::runFrames(world, 60);
                const platform::Vec3 at = player.transform().position() - lane.centre;
                EXPECT_GT(at.z, -3.4f);
                EXPECT_LT(at.z, 4.0f);
                EXPECT_GT(at.x, -lane.halfLength);
                EXPECT_NEAR(at.y, 0.0f, 0.1f) << "standing on the lane";
            }
        }
    }
}

} // namespace
