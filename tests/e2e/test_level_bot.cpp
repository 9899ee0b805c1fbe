// The bot plays levels 3 and 5 from a fresh save, and levels 6 and 7 from a save
// with the levels before them cleared (the dog at its side, as a player arrives
// there), to the win menu: within a frame budget, without dying, with the level's
// key and the kill count in the save file and the win menu's way on ready to press.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "../platform/TestSupport.h"
#include "app/Bot.h"
#include "app/Runner.h"
#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyBasicAnimal.h"
#include "enemies/EnemyBasicCharger.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemyThrower.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"

namespace {

using fistfall::GameControl;

struct LevelRun {
    const char* file;
    const char* key;
    int enemies;
    int nextIndex; // where the win menu's next button leads
    int budget;    // frames
    std::uint64_t seed;
    int clearedBefore = 0; // levels 1 to this one cleared in the save it starts from
};

// Measured over eight seeds each: the win menu shows after 6150 to 6750 frames
// in level 3 and after 5020 to 5310 in level 5.
const LevelRun kRuns[] = {
    {"level3.json", "level3clear", 36, 4, 12000, 1},
    {"level3.json", "level3clear", 36, 4, 12000, 4},
    {"level5.json", "level5clear", 28, 6, 10000, 1},
    {"level5.json", "level5clear", 28, 6, 10000, 6},
    // Measured over seeds 1 to 20: level 6 in 7010 to 8310 frames, level 7 in 4150 to 4580.
    {"level6.json", "level6clear", 53, 7, 12000, 1, 5},
    {"level6.json", "level6clear", 53, 7, 12000, 2, 5},
    {"level7.json", "level7clear", 23, 8, 8000, 1, 6},
    {"level7.json", "level7clear", 23, 8, 8000, 3, 6},
};

int deadEnemies(const platform::World& world) {
    int dead = 0;
    for (platform::GameObject* o : world.allObjects()) {
        if (auto* e = o->getBehaviour<fistfall::EnemyBasic>()) {
            dead += e->isDead ? 1 : 0;
        } else if (auto* a = o->getBehaviour<fistfall::EnemyBasicAnimal>()) {
            dead += a->isDead ? 1 : 0;
        } else if (auto* c = o->getBehaviour<fistfall::EnemyBasicCharger>()) {
            dead += c->isDead ? 1 : 0;
        } else if (auto* s = o->getBehaviour<fistfall::EnemyShooter>()) {
            dead += s->isDead ? 1 : 0;
        } else if (auto* t = o->getBehaviour<fistfall::EnemyThrower>()) {
            dead += t->isDead ? 1 : 0;
        }
    }
    return dead;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class BotWinsLevel : public ::testing::TestWithParam<LevelRun> {};

TEST_P(BotWinsLevel, FromAFreshSaveToTheWinMenuWithTheWinSaved) {
    const LevelRun& level = GetParam();
    platform::StaticRegistry::instance().restoreStartValues();
    const std::string scene = std::string(FISTFALL_ASSETS_DIR) + "/scenes/" + level.file;
    fistfall::RunOptions options;
    options.scene = scene;
    options.seed = level.seed;
    options.dataDir = testing_support::freshFolder("level-bot").string();
    options.autoplay = true;
    if (level.clearedBefore > 0) {
        fistfall::PreferenceStore::setDataFolder(options.dataDir);
        for (int before = 1; before <= level.clearedBefore; ++before) {
            fistfall::PreferenceStore::SetBool("level" + std::to_string(before) + "clear", true);
        }
        fistfall::PreferenceStore::Flush();
        fistfall::PreferenceStore::reset();
    }
    platform::WorldOptions worldOptions;
    worldOptions.seed = level.seed;
    platform::World world(worldOptions);
    fistfall::prepareWorld(world, options);
    fistfall::loadStartScene(world, scene);
    std::ostringstream log;
    std::optional<fistfall::Bot> bot(fistfall::makeBot(options, log).value());

    const std::filesystem::path save = std::filesystem::path(options.dataDir) / "Tallybook.txt";
    auto winMenu = [&] { return world.findPath("WinMenu"); };
    int frames = 0;
    while (!winMenu()->activeInHierarchy() && frames < level.budget) {
        bot->beforeFrame(world);
        world.runFrame(testing_support::kFrame);
        ++frames;
        ASSERT_FALSE(fistfall::PlayerStatus::isDead) << "died at frame " << frames;
        if (!winMenu()->activeInHierarchy()) {
            if (level.clearedBefore == 0) {
                ASSERT_FALSE(std::filesystem::exists(save)) << "saved before the win, frame " << frames;
            } else if (frames % 60 == 0) {
                ASSERT_EQ(fileText(save).find(level.key), std::string::npos)
                    << "saved before the win, frame " << frames;
            }
        }
    }
    ASSERT_TRUE(winMenu()->activeInHierarchy()) << "no win within " << level.budget << " frames";
    RecordProperty("frames", frames);

    const int killed = deadEnemies(world);
    EXPECT_EQ(killed, level.enemies);
    EXPECT_EQ(GameControl::killCount, killed);
    const std::string saved = fileText(save);
    EXPECT_NE(saved.find(std::string(level.key) + " : True : System.Boolean"), std::string::npos) << saved;
    EXPECT_NE(saved.find("killcount : " + std::to_string(killed) + " : System.Int32"), std::string::npos)
        << saved;

    const platform::GameObject* next = world.findPath("WinMenu/NextButton");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->widget(), nullptr);
    EXPECT_TRUE(next->activeInHierarchy());
    EXPECT_TRUE(next->widget()->interactable);
    ASSERT_EQ(next->widget()->onClick.size(), 1u);
    EXPECT_EQ(next->widget()->onClick[0].operation, "MoveScene");
    EXPECT_EQ(next->widget()->onClick[0].argument, level.nextIndex);
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWinsLevel, ::testing::ValuesIn(kRuns), [](const auto& info) {
    return std::string(info.param.key) + "_seed" + std::to_string(info.param.seed);
});

} // namespace
