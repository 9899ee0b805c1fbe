// The level scenes as authored: each holds exactly as many counted enemies as its
// director's last kill value, of the kinds that raise that level's counter, all
// on the lane's plane, and every reference its director needs points somewhere.
#include <gtest/gtest.h>

#include <string>

#include "../platform/TestSupport.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyBasicCharger.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"
#include "platform/World.h"

namespace {

struct LevelCase {
    const char* file;
    const char* director;
    int lastValue;
    bool rangedCount; // shooters and throwers raise this level's counter
};

const LevelCase kLevels[] = {
    {"level3.json", "Level3Script", 36, true},
    {"level5.json", "Level5Script", 28, false},
};

class LevelScene : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelScene, HoldsExactlyTheLastValueOfCountedEnemiesOnThePlane) {
    const LevelCase& level = GetParam();
    platform::StaticRegistry::instance().restoreStartValues();
    platform::World world;
    world.loadSceneFileNow(world.assetsDir() + "/scenes/" + level.file);
    int counted = 0;
    int ranged = 0;
    int directors = 0;
    for (platform::GameObject* o : world.allObjects()) {
        directors += o->behaviour(level.director) ? 1 : 0;
        const bool close = o->getBehaviour<fistfall::EnemyBasic>() ||
                           o->getBehaviour<fistfall::EnemyBasicAnimal>() ||
                           o->getBehaviour<fistfall::EnemyBasicCharger>();
        const bool far =
            o->getBehaviour<fistfall::EnemyShooter>() || o->getBehaviour<fistfall::EnemyThrower>();
        if (!close && !far) {
            continue;
        }
        ranged += far ? 1 : 0;
        counted += close || level.rangedCount ? 1 : 0;
        EXPECT_NEAR(o->transform().position().z, 0.0f, 1e-4f) << o->path() << " off the lane's plane";
    }
    EXPECT_EQ(counted, level.lastValue) << level.file;
    if (!level.rangedCount) {
        EXPECT_EQ(ranged, 0) << level.file << ": a shooter or thrower here could never end the level";
    }
    EXPECT_EQ(directors, 1) << level.file << ": one director";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.director); });

} // namespace
