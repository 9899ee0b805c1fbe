// The bot plays levels 3 and 5 from a fresh save, and levels 6, 7, 9 and 10 from a
// save with the levels before them cleared (the dog at its side), to the win menu:
// within a frame budget, without dying, nothing saved before the win, the level's
// key and the kill count in the save file and the win menu's way on ready to press.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include <glm/geometric.hpp>

#include "../platform/TestSupport.h"
#include "../support/BotPlay.h"
#include "../support/GameRecords.h"
#include "app/Bot.h"
#include "app/Runner.h"
#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"
#include "story/Level9Script.h"
#include "world/NPCFollowTarget.h"
#include "world/NPCMovesAToB.h"

namespace {

using fistfall::GameControl;

struct LevelRun {
    const char* file;
    const char* key;
    int enemies;
    const char* wayOn; // the win menu's button that leads on
    int nextIndex;     // where it leads
    int budget;        // frames
    std::uint64_t seed;
    int clearedBefore = 0; // levels already cleared in the save the run starts from
    int savedAhead = 0;    // frames by which the stored win may come before the win menu
};

constexpr int kKillsBefore = 250; // the save's kill count when levels were cleared before

// Measured over seeds 1 to 20 from a save with the levels before cleared: the win
// menu shows after 5950 to 6380 frames in level 3, after 5570 to 5990 in level 5,
// after 6460 to 7280 in level 9 (the rides take 32 s of it) and after 4110 to 4530
// in level 10.
const LevelRun kRuns[] = {
    {"level3.json", "level3clear", 36, "NextButton", 4, 12000, 1},
    {"level3.json", "level3clear", 36, "NextButton", 4, 12000, 4},
    {"level5.json", "level5clear", 28, "NextButton", 6, 10000, 1},
    {"level5.json", "level5clear", 28, "NextButton", 6, 10000, 6},
    // Measured over seeds 1 to 20: level 6 in 7480 to 8390 frames, level 7 in 4120 to
    // 4500.
    {"level6.json", "level6clear", 53, "NextButton", 7, 12000, 1, 5},
    {"level6.json", "level6clear", 53, "NextButton", 7, 12000, 2, 5},
    {"level7.json", "level7clear", 23, "NextButton", 8, 8000, 1, 6},
    {"level7.json", "level7clear", 23, "NextButton", 8, 8000, 3, 6},
    // Level 9 stores its win as the closing ride sets off, 8 s before the win menu.
    {"level9.json", "level9clear", 24, "NextButton", 10, 9000, 1, 8, 480},
    {"level9.json", "level9clear", 24, "NextButton", 10, 9000, 3, 8, 480},
    // Level 10 is won as level 7, and its win menu leads home to the main menu.
    {"level10.json", "level7clear", 23, "MenuButton", 0, 7000, 1, 9},
    {"level10.json", "level7clear", 23, "MenuButton", 0, 7000, 5, 9},
};

class BotWinsLevel : public ::testing::TestWithParam<LevelRun> {};

TEST_P(BotWinsLevel, FromItsSaveToTheWinMenuWithTheWinSaved) {
    const LevelRun& level = GetParam();
    // The save the scene then finds.
    testing_support::BotPlay bot(level.file, "level-bot", level.seed, [&] {
        if (level.clearedBefore > 0) {
            for (int before = 1; before <= level.clearedBefore; ++before) {
                fistfall::PreferenceStore::SetBool("level" + std::to_string(before) + "clear", true);
            }
            fistfall::PreferenceStore::SetInt("killcount", kKillsBefore);
            fistfall::PreferenceStore::Flush();
            fistfall::PreferenceStore::reset();
        }
    });
    platform::World& world = bot.world();
    const fistfall::RunOptions& options = bot.options();

    const std::filesystem::path save = std::filesystem::path(options.dataDir) / "Tallybook.txt";
    const std::string savedBefore = testing_support::fileText(save); // empty for a fresh save
    auto winMenu = [&] { return world.findPath("WinMenu"); };
    int frames = 0;
    std::optional<int> savedFrame;
    while (!winMenu()->activeInHierarchy() && frames < level.budget) {
        bot.frame();
        ++frames;
        ASSERT_FALSE(fistfall::PlayerStatus::isDead) << "died at frame " << frames;
        if (!savedFrame && testing_support::fileText(save) != savedBefore) {
            savedFrame = frames;
        }
    }
    ASSERT_TRUE(winMenu()->activeInHierarchy()) << "no win within " << level.budget << " frames";
    ASSERT_TRUE(savedFrame.has_value());
    EXPECT_LE(frames - *savedFrame, level.savedAhead + 1) << "saved before the win";
    RecordProperty("frames", frames);

    const int killed = testing_support::countedDeadEnemies(world);
    EXPECT_EQ(killed, level.enemies);
    const int killsBefore = level.clearedBefore > 0 ? kKillsBefore : 0;
    EXPECT_EQ(GameControl::killCount, killsBefore + killed);
    const std::string saved = testing_support::fileText(save);
    EXPECT_NE(saved.find(std::string(level.key) + " : True : System.Boolean"), std::string::npos) << saved;
    EXPECT_NE(saved.find("killcount : " + std::to_string(killsBefore + killed) + " : System.Int32"),
              std::string::npos)
        << saved;

    const platform::GameObject* next = world.findPath(std::string("WinMenu/") + level.wayOn);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->widget(), nullptr);
    EXPECT_TRUE(next->activeInHierarchy());
    EXPECT_TRUE(next->widget()->interactable);
    ASSERT_EQ(next->widget()->onClick.size(), 1u);
    EXPECT_EQ(next->widget()->onClick[0].operation, "MoveScene");
    EXPECT_EQ(next->widget()->onClick[0].argument, level.nextIndex);

    if (const auto* ferry = world.findPath("Ferry"); ferry && level.file == std::string("level9.json")) {
        // Won by the kills, riding: the closing ride brought the player to the breakwater.
        EXPECT_EQ(ferry->getBehaviour<fistfall::Level9Script>()->phase, 3) << "the A key starts no phase";
        const platform::Vec3 player = world.findPath("Ferry/Player")->transform().position();
        EXPECT_NEAR(ferry->transform().position().x, 18.0f + 168.0f + 208.0f, 1.0f);
        EXPECT_NEAR(player.y, 0.0f, 0.1f) << "standing on the deck";
        EXPECT_NEAR(player.x, ferry->transform().position().x, 18.0f) << "aboard";
    }
    if (const auto* hanne = world.findPath("Hanne"); hanne && level.file == std::string("level10.json")) {
        // The first talk sent her to her boathouse door, and she stays there.
        EXPECT_FALSE(hanne->getBehaviour<fistfall::NPCFollowTarget>()->enabled());
        EXPECT_TRUE(hanne->getBehaviour<fistfall::NPCMovesAToB>()->enabled());
        const platform::Vec3 door = world.findPath("Marks/BoathouseDoor")->transform().position();
        EXPECT_LT(glm::distance(hanne->transform().position(), door), 0.5f);
        // The story's closing pages follow the win, then its last words.
        for (int frame = 0; frame < 1200 && !world.findPath("WinMenu/TheEnd")->activeInHierarchy(); ++frame) {
            world.runFrame(testing_support::kFrame);
        }
        EXPECT_TRUE(world.findPath("WinMenu/TheEnd")->activeInHierarchy());
        EXPECT_FALSE(world.findPath("WinMenu/Ending")->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWinsLevel, ::testing::ValuesIn(kRuns), [](const auto& info) {
    const std::string file = info.param.file;
    return file.substr(0, file.find('.')) + "_seed" + std::to_string(info.param.seed);
});

} // namespace
