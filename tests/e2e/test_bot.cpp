// The bot of --autoplay, played in-process on the arena, the levels and small scenes:
// it clears the arena blocking every blow that lands, fires a gun in hand,
// fetches health when low, retries after a death, taps the interaction button,
// takes the win menu's way on, and plays the same game for the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"
#include "app/Bot.h"
#include "app/Runner.h"
#include "app/Watchlist.h"
#include "bosses/BossLevel2.h"
#include "core/GameControl.h"
#include "core/PreferenceStore.h"
#include "enemies/EnemyBasic.h"
#include "enemies/EnemyShooter.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace {

using Json = nlohmann::json;
using fistfall::EnemyBasic;
using fistfall::GameControl;
using fistfall::PlayerController;
using fistfall::PlayerStatus;

const std::string kArena = std::string(FISTFALL_ASSETS_DIR) + "/scenes/training.json";
// Measured: the bot clears the arena in 1230 to 1300 frames over twenty seeds.
constexpr int kClearBudget = 3600;

fistfall::RunOptions optionsFor(const std::string& scene, std::uint64_t seed, const std::string& folderName,
                                fistfall::BotSkill skill = fistfall::BotSkill::Expert) {
    fistfall::RunOptions options;
    options.autoplaySkill = skill;
    options.scene = scene;
    options.seed = seed;
    options.dataDir = testing_support::freshFolder(folderName).string();
    options.autoplay = true;
    options.autoplayLog = true;
    return options;
}

// A scene played by the bot, frame by frame, from a fresh data folder.
class BotRun {
  public:
    // `save`, when given, writes the save file the scene then finds.
    BotRun(const std::string& scene, std::uint64_t seed, const std::function<void()>& save = {},
           fistfall::BotSkill skill = fistfall::BotSkill::Expert)
        : world_(worldOptions(seed)) {
        platform::StaticRegistry::instance().restoreStartValues();
        const fistfall::RunOptions options = optionsFor(scene, seed, "bot-" + std::to_string(seed), skill);
        fistfall::prepareWorld(world_, options);
        if (save) {
            save();
        }
        fistfall::loadStartScene(world_, scene);
        bot_.emplace(fistfall::makeBot(options, log_).value());
    }
    platform::World& world() { return world_; }
    const fistfall::Watchlist& sees() { return bot_->sees(world_); }
    void frame() {
        bot_->beforeFrame(world_);
        world_.runFrame(testing_support::kFrame);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // The logged events of one kind (every line must be a JSON object with a frame and an event).
    std::vector<Json> events(const std::string& kind) const {
        std::vector<Json> out;
        std::istringstream lines(log_.str());
        for (std::string line; std::getline(lines, line);) {
            const Json event = Json::parse(line, nullptr, false);
            EXPECT_TRUE(event.is_object() && event.contains("frame") && event.contains("event")) << line;
            if (event.is_object() && event.value("event", "") == kind) {
                out.push_back(event);
            }
        }
        return out;
    }
    std::vector<EnemyBasic*> enemies() const {
        std::vector<EnemyBasic*> out;
        for (platform::GameObject* o : world_.allObjects()) {
            if (auto* enemy = o->getBehaviour<EnemyBasic>()) {
                out.push_back(enemy);
            }
        }
        return out;
    }
    bool anyAlive() const {
        const auto all = enemies();
        return std::any_of(all.begin(), all.end(), [](const EnemyBasic* e) { return !e->isDead; });
    }
    void call(const std::string& object, const std::string& behaviour, const std::string& operation) {
        platform::UiBinding binding;
        binding.target = platform::ObjectRef(world_.findPath(object));
        binding.behaviour = behaviour;
        binding.operation = operation;
        ASSERT_TRUE(world_.invoke(binding)) << object << " " << behaviour << "." << operation;
    }

  private:
    static platform::WorldOptions worldOptions(std::uint64_t seed) {
        platform::WorldOptions options;
        options.seed = seed;
        return options;
    }
    platform::World world_;
    std::ostringstream log_;
    std::optional<fistfall::Bot> bot_;
};

// Everything a watchlist lists, by object, in its order.
std::vector<std::pair<std::string, std::vector<const void*>>> listed(const fistfall::Watchlist& watch) {
    using List = std::vector<const void*>;
    auto of = [](const auto& objects) { return List(objects.begin(), objects.end()); };
    std::vector<fistfall::WatchedEnemy> enemies;
    watch.shownEnemies(enemies);
    List enemyParts;
    for (const fistfall::WatchedEnemy& e : enemies) {
        enemyParts.insert(enemyParts.end(), {e.object, e.behaviour, e.weapon()});
    }
    List buttons;
    for (int c = 0; c < static_cast<int>(fistfall::Control::Count); ++c) {
        buttons.push_back(watch.button(static_cast<fistfall::Control>(c)));
    }
    return {{"player", {watch.player()}},
            {"enemies", enemyParts},
            {"buttons", buttons},
            {"ways on", of(watch.waysOn())},
            {"win menus", of(watch.winMenus())},
            {"death menus", of(watch.deathMenus())},
            {"borders", of(watch.borders())},
            {"pits", of(watch.pits())},
            {"health", of(watch.healthPickups())},
            {"talk zones", of(watch.talkZones())},
            {"projectiles", of(watch.projectiles())},
            {"handles", of(watch.handles())},
            {"mounts", of(watch.mounts())},
            {"menus and story",
             {watch.levelSelectShown() ? &watch : nullptr, watch.storyShown() ? &watch : nullptr}}};
}

// The bot's index is brought up to date from the last one as objects come and go; it
// must list what an index built afresh from the whole scene lists, frame after frame of
// a fight, while enemies are also copied into the middle of the scene's order and
// others destroyed, so that new objects take the places of gone ones.
TEST(BotWatchlist, KeptUpAsObjectsComeAndGoItListsWhatOneBuiltAfreshLists) {
    BotRun run(std::string(FISTFALL_ASSETS_DIR) + "/scenes/level3.json", 4);
    platform::World& world = run.world();
    std::uint64_t population = world.populationChanges();
    int changes = 0;
    std::set<const void*> enemiesSeen;
    for (int frame = 1; frame <= 3000; ++frame) {
        if (frame % 40 == 0) {
            std::vector<fistfall::WatchedEnemy> shown;
            run.sees().shownEnemies(shown);
            if (shown.size() >= 2) {
                const platform::GameObject& original = *shown[frame / 40 % shown.size()].object;
                world.instantiate(original, original.transform().position(), original.transform().rotation(),
                                  original.parent());
                world.destroy(shown[(frame / 40 + 1) % shown.size()].object);
            }
        }
        run.frame();
        changes += world.populationChanges() != population;
        population = world.populationChanges();
        fistfall::Watchlist fresh;
        fresh.refresh(world);
        const auto kept = listed(run.sees());
        const auto afresh = listed(fresh);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(kept[i].second, afresh[i].second) << kept[i].first << " at frame " << frame;
        }
        const auto& enemies = kept[1].second;
        for (std::size_t e = 0; e < enemies.size(); e += 3) {
            enemiesSeen.insert(enemies[e]);
        }
    }
    // Not a scene standing still: objects came and went, and so did enemies.
    EXPECT_GT(changes, 100);
    EXPECT_GT(enemiesSeen.size(), 60u);
}

class BotInTheArena : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(BotInTheArena, ClearsItWithinTheBudgetBlockingEveryBlowThatLands) {
    BotRun run(kArena, GetParam());
    const std::size_t count = run.enemies().size();
    ASSERT_EQ(count, 4u);
    int frames = 0;
    int blows = 0;
    while (run.anyAlive() && frames < kClearBudget) {
        const float before = PlayerStatus::health;
        run.frame();
        ++frames;
        if (PlayerStatus::health < before) {
            ++blows;
            EXPECT_TRUE(PlayerController::isBlocking) << "an unblocked blow at frame " << frames;
        }
    }
    EXPECT_FALSE(run.anyAlive()) << "enemies left after " << frames << " frames";
    EXPECT_EQ(GameControl::killCount, static_cast<int>(count));
    EXPECT_EQ(GameControl::levelKillCount, static_cast<int>(count));
    EXPECT_FALSE(PlayerStatus::isDead);
    EXPECT_GT(blows, 0) << "the enemies never struck: the fight did not happen as played";
    run.frame(); // the bot sees the area clear

    // Every enemy was a target once it was the nearest, and fell to punches alone.
    std::set<std::string> targets;
    for (const Json& e : run.events("target")) {
        targets.insert(e["enemy"].get<std::string>());
    }
    EXPECT_EQ(targets.size(), count);
    EXPECT_GE(run.events("punch").size(), 3 * count);
    EXPECT_TRUE(run.events("fire").empty());
    EXPECT_FALSE(run.events("block").empty());
    ASSERT_EQ(run.events("clear").size(), 1u);
    EXPECT_EQ(run.events("clear")[0]["killCount"], count);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BotInTheArena, ::testing::Values(1u, 2u, 3u));

TEST(Bot, FightsOnlyOnItsSideOfAClosedBorderAndGoesOnWhenItOpens) {
    BotRun run(kArena, 1);
    run.frame();
    // A border across the arena between the player and the two western enemies.
    platform::ShapeDesc wall;
    wall.size = platform::Vec3(0.5f, 5.0f, 40.0f);
    platform::GameObject& border = testing_support::placedCollider(run.world(), "Border", wall,
                                                                   platform::Vec3(-4.0f, 0.5f, 0.0f), false);
    border.setTag("Border");
    int frames = 0;
    while (run.events("clear").empty() && frames < kClearBudget) {
        run.frame();
        ++frames;
    }
    ASSERT_EQ(run.events("clear").size(), 1u);
    EXPECT_EQ(run.events("clear")[0]["killCount"], 2);
    std::set<std::string> targets;
    for (const Json& e : run.events("target")) {
        targets.insert(e["enemy"].get<std::string>());
    }
    EXPECT_EQ(targets, (std::set<std::string>{"Enemies/EnemyBat", "Enemies/EnemyKnife"}));

    run.world().destroy(&border);
    frames = 0;
    while (run.anyAlive() && frames < kClearBudget) {
        run.frame();
        ++frames;
    }
    EXPECT_FALSE(run.anyAlive());
    EXPECT_EQ(GameControl::killCount, 4);
    EXPECT_TRUE(run.events("retry").empty());

    // The area clear, it walks on along the lane round the pit and stops at the arena's east wall.
    const float health = PlayerStatus::health;
    run.frames(900);
    const platform::Vec3 at = run.world().findWithTag("Player")->transform().position();
    EXPECT_GT(at.x, 17.5f);
    EXPECT_LT(at.x, 19.5f - 0.35f) << "short of the wall";
    EXPECT_NEAR(at.z, 0.0f, 0.5f);
    EXPECT_EQ(PlayerStatus::health, health) << "no fall into the pit on the way";
}

TEST(Bot, FiresTheGunInHandInsteadOfPunching) {
    BotRun run(kArena, 1);
    run.frame();
    run.call("Player", "PlayerController", "ChangeToPistol");
    run.frames(kClearBudget);
    EXPECT_FALSE(run.anyAlive());
    const auto shots = run.events("fire");
    EXPECT_GE(shots.size(), 4u);
    EXPECT_TRUE(run.events("punch").empty());
    EXPECT_EQ(GameControl::pistolAmmo, 12 - static_cast<int>(shots.size()));
    EXPECT_EQ(GameControl::killCount, 4);
}

TEST(Bot, FetchesHealthWhenLow) {
    BotRun run(kArena, 1);
    run.frames(2);
    PlayerStatus::health = 30.0f;
    int frames = 0;
    while (run.world().findPath("Pickups/HealthPickup") && frames < 600) {
        run.frame();
        ++frames;
    }
    EXPECT_EQ(run.world().findPath("Pickups/HealthPickup"), nullptr)
        << "still there after " << frames << " frames";
    run.frame();
    EXPECT_EQ(PlayerStatus::health, 100.0f);
    ASSERT_EQ(run.events("pickup").size(), 1u);
    EXPECT_EQ(run.events("pickup")[0]["object"], "Pickups/HealthPickup");
    EXPECT_EQ(run.events("pickup")[0]["health"], 30.0);
}

TEST(Bot, RetriesFromTheDeathMenu) {
    BotRun run("1", 1); // level 1: no health to fetch
    run.frames(70);     // the player is shown
    // So little health that the first blow kills.
    PlayerStatus::health = 1.0f;
    int frames = 0;
    while (run.events("retry").empty() && frames < kClearBudget) {
        run.frame();
        ++frames;
    }
    ASSERT_EQ(run.events("retry").size(), 1u);
    EXPECT_EQ(run.events("retry")[0]["button"], "DeathMenu/RetryButton");
    run.frames(75); // the intro's wait, on a clock the death had stopped
    EXPECT_EQ(run.world().sceneIndex(), 1) << "the same level again";
    EXPECT_TRUE(run.world().findPath("Player")->activeSelf());
    EXPECT_LT(run.world().findPath("Player")->transform().position().x, -5.0f) << "back at the start";
    EXPECT_FALSE(PlayerStatus::isDead);
    EXPECT_EQ(run.world().time().timeScale(), 1.0f);
}

// From a fresh save the bot plays each level to its win menu.
struct LevelRun {
    int buildIndex;
    const char* key;
    // Measured over seeds 1 to 6: level 1 in 2140 to 2270 frames, level 2 in 2400 to 2500.
    int budget;
};

class BotWinsTheLevel : public ::testing::TestWithParam<std::tuple<LevelRun, std::uint64_t>> {};

TEST_P(BotWinsTheLevel, FromAFreshSaveAndLeavesTheNextLevelOpen) {
    const auto& [level, seed] = GetParam();
    BotRun run(std::to_string(level.buildIndex), seed);
    const platform::GameObject* winMenu = run.world().findPath("WinMenu");
    ASSERT_NE(winMenu, nullptr);
    int frames = 0;
    while (!winMenu->activeInHierarchy() && frames < level.budget) {
        run.frame();
        ++frames;
    }
    ASSERT_TRUE(winMenu->activeInHierarchy()) << "not won within " << frames << " frames";
    run.frame(); // the bot sees the menu; it waits a moment before pressing

    int killed = 0;
    for (platform::GameObject* o : run.world().allObjects()) {
        const auto* melee = o->getBehaviour<EnemyBasic>();
        const auto* shooter = o->getBehaviour<fistfall::EnemyShooter>();
        killed += (melee && melee->isDead) || (shooter && shooter->isDead) ? 1 : 0;
    }
    std::ifstream in(fistfall::PreferenceStore::savePath());
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find(std::string(level.key) + " : True : System.Boolean"), std::string::npos)
        << saved.str();
    EXPECT_NE(saved.str().find("killcount : " + std::to_string(killed) + " : System.Int32"),
              std::string::npos)
        << saved.str();
    EXPECT_EQ(GameControl::killCount, killed);
    const platform::GameObject* next = run.world().findPath("WinMenu/NextButton");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->activeInHierarchy());
    EXPECT_TRUE(next->widget()->interactable);
    EXPECT_TRUE(run.events("retry").empty()) << "won without dying";
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWinsTheLevel,
                         ::testing::Combine(::testing::Values(LevelRun{1, "level1clear", 6000},
                                                              LevelRun{2, "level2clear", 6000}),
                                            ::testing::Values(1u, 2u)),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param).buildIndex) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The novice wins level 1 on 17 of the first twenty seeds (its early taps held by the
// phone's controls layer), in 2210 to 2470 frames; these are three of them.
class NoviceWinsTheFirstLevel : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(NoviceWinsTheFirstLevel, FromAFreshSaveWithoutDying) {
    BotRun run("1", GetParam(), {}, fistfall::BotSkill::Novice);
    const platform::GameObject* winMenu = run.world().findPath("WinMenu");
    ASSERT_NE(winMenu, nullptr);
    int frames = 0;
    while (!winMenu->activeInHierarchy() && frames < 4000 && !PlayerStatus::isDead) {
        run.frame();
        ++frames;
    }
    ASSERT_FALSE(PlayerStatus::isDead) << "died at frame " << frames;
    ASSERT_TRUE(winMenu->activeInHierarchy()) << "not won within " << frames << " frames";
    EXPECT_FALSE(run.events("punch").empty());
    EXPECT_FALSE(run.events("tell").empty());
    std::ifstream in(fistfall::PreferenceStore::savePath());
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("level1clear : True : System.Boolean"), std::string::npos) << saved.str();
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoviceWinsTheFirstLevel, ::testing::Values(1u, 2u, 5u));

// A director's stand-in: the bot knows a win menu by the field that holds it.
class WinMenuHolder : public platform::Behaviour {
  public:
    platform::ObjectRef winMenu;
};
const platform::BehaviourType<WinMenuHolder> winMenuHolderType{
    "BotTestWinMenuHolder", {platform::field("winMenu", &WinMenuHolder::winMenu)}};

TEST(Bot, TapsTheInteractionButtonWhenItShowsAndTakesTheWinMenuOn) {
    const std::string scene = testing_support::writeTempFile("bot-menus.json", R"({
      "name": "Menus",
      "objects": [
        {"name": "GameControl", "behaviours": [{"type": "GameControl"}]},
        {"name": "Player", "tag": "Player"},
        {"name": "Director", "behaviours": [{"type": "BotTestWinMenuHolder", "fields": {"winMenu": "WinMenu"}}]},
        {"name": "Canvas", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]},
         "children": [
           {"name": "InteractButton", "active": false, "position": [200, -200, 0],
            "ui": {"type": "button", "size": [100, 100],
                   "onClick": [{"object": "GameControl", "behaviour": "GameControl", "operation": "Interact"}]}}
         ]},
        {"name": "WinMenu", "active": false, "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]},
         "behaviours": [{"type": "Menu"}],
         "children": [
           {"name": "NextButton", "position": [0, 30, 0],
            "ui": {"type": "button", "size": [300, 100],
                   "onClick": [{"object": "WinMenu", "behaviour": "Menu", "operation": "MoveScene", "argument": 2}]}},
           {"name": "MenuButton", "position": [0, -100, 0],
            "ui": {"type": "button", "size": [300, 100],
                   "onClick": [{"object": "WinMenu", "behaviour": "Menu", "operation": "MoveScene", "argument": 0}]}}
         ]}
      ]
    })");
    BotRun run(scene, 1);
    run.frames(10);
    EXPECT_TRUE(run.events("interact").empty()) << "nothing to tap yet";
    EXPECT_FALSE(GameControl::isInteracting);

    run.world().findPath("Canvas/InteractButton")->setActive(true);
    run.frame();
    EXPECT_TRUE(GameControl::isInteracting) << "tapped in the first frame it showed";
    EXPECT_EQ(run.events("interact").size(), 1u);

    run.world().findPath("WinMenu")->setActive(true);
    int frames = 0;
    while (run.world().sceneIndex() != 2 && frames < 120) {
        run.frame();
        ++frames;
    }
    EXPECT_EQ(run.world().sceneIndex(), 2) << "the next level loaded";
    ASSERT_EQ(run.events("next level").size(), 1u);
    EXPECT_EQ(run.events("next level")[0]["button"], "WinMenu/NextButton");
    EXPECT_GE(frames, 30) << "a moment to see the menu first";
}

TEST(Bot, EachSkillPlaysTheSameGameByteForByteForTheSameSeed) {
    for (const fistfall::BotSkill skill : {fistfall::BotSkill::Expert, fistfall::BotSkill::Novice}) {
        SCOPED_TRACE(skill == fistfall::BotSkill::Novice ? "novice" : "expert");
        auto play = [skill](std::uint64_t seed) {
            platform::StaticRegistry::instance().restoreStartValues();
            fistfall::RunOptions options = optionsFor(kArena, seed, "bot-same-seed", skill);
            options.headless = true;
            options.frames = 1500;
            std::ostringstream out;
            std::ostringstream err;
            EXPECT_EQ(fistfall::runHeadless(options, out, err), 0) << err.str();
            return std::make_pair(out.str(), err.str());
        };
        const auto first = play(7);
        const auto again = play(7);
        EXPECT_EQ(first.first, again.first) << "the dump";
        EXPECT_EQ(first.second, again.second) << "the bot's log";
        EXPECT_NE(first.second.find("\"event\":\"punch\""), std::string::npos);
        EXPECT_NE(play(8).second, first.second) << "the seed reaches the bot";
    }
}

TEST(Bot, TheRunnerTakesTheNoviceAfterAutoplay) {
    const std::vector<std::pair<std::vector<std::string>, fistfall::BotSkill>> cases = {
        {{"--autoplay"}, fistfall::BotSkill::Expert},
        {{"--autoplay", "expert"}, fistfall::BotSkill::Expert},
        {{"--autoplay", "novice"}, fistfall::BotSkill::Novice},
        {{"--autoplay-log", "novice", "--headless"}, fistfall::BotSkill::Novice},
        {{"--autoplay", "--headless"}, fistfall::BotSkill::Expert},
    };
    for (const auto& [args, skill] : cases) {
        std::vector<char*> argv{const_cast<char*>("fistfall")};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        const fistfall::RunOptions options =
            fistfall::parseArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_TRUE(options.autoplay) << args[0];
        EXPECT_EQ(options.autoplaySkill, skill) << args.size();
    }
}

// The novice in the arena: its presses and blocks keep a person's timing.
TEST(NoviceBot, MashesAtAThumbsPaceAndBlocksAShareOfTheWindUpsItSeesAReactionLater) {
    int tells = 0;
    int blocked = 0;
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        BotRun run(kArena, seed, {}, fistfall::BotSkill::Novice);
        run.frames(1800);
        const std::vector<Json> punches = run.events("punch");
        ASSERT_GE(punches.size(), 20u) << "seed " << seed;
        bool duringABlow = false;
        for (std::size_t i = 1; i < punches.size(); ++i) {
            // 165 ms at least between taps: 10 frames at 60 a second.
            EXPECT_GE(punches[i]["frame"].get<int>() - punches[i - 1]["frame"].get<int>(), 10);
            duringABlow = duringABlow || punches[i]["attacking"].get<bool>();
        }
        EXPECT_TRUE(duringABlow) << "it mashes, pressing while a blow is under way";
        // Each block comes at least 220 ms (14 frames) after the wind-up it answers.
        std::optional<int> lastBlockingTell;
        const std::vector<Json> blocks = run.events("block");
        for (const Json& tell : run.events("tell")) {
            ++tells;
            if (tell["blocks"].get<bool>()) {
                ++blocked;
                lastBlockingTell = tell["frame"].get<int>();
                const auto answer = std::find_if(blocks.begin(), blocks.end(), [&](const Json& b) {
                    return b["frame"].get<int>() >= *lastBlockingTell;
                });
                if (answer != blocks.end()) {
                    EXPECT_GE((*answer)["frame"].get<int>() - *lastBlockingTell, 13);
                }
            }
        }
        for (const Json& target : run.events("target")) {
            EXPECT_LE(std::abs(target["depthError"].get<float>()), 0.35f + 1e-4f);
        }
    }
    ASSERT_GE(tells, 10);
    EXPECT_GT(blocked, tells / 4);
    EXPECT_LT(blocked, tells * 3 / 4);
}

// A weapon live with no wind-up to see: the expert reads it and blocks, the novice sees
// nothing coming until the enemy's strike animation starts.
TEST(NoviceBot, SeesOnlyTheWindUpNotTheLiveWeapon) {
    for (const fistfall::BotSkill skill : {fistfall::BotSkill::Expert, fistfall::BotSkill::Novice}) {
        const bool novice = skill == fistfall::BotSkill::Novice;
        SCOPED_TRACE(novice ? "novice" : "expert");
        BotRun run(kArena, 1, {}, skill);
        run.frames(2);
        platform::GameObject* player = run.world().findWithTag("Player");
        ASSERT_NE(player, nullptr);
        EnemyBasic* striker = nullptr;
        for (EnemyBasic* enemy : run.enemies()) {
            if (!striker) {
                striker = enemy;
                continue;
            }
            enemy->object().setActive(false);
        }
        ASSERT_NE(striker, nullptr);
        striker->setEnabled(false);
        striker->object().transform().setPosition(player->transform().position() +
                                                  platform::Vec3(1.2f, 0, 0));
        striker->isAttacking = true;
        platform::GameObject* weapon = striker->weapon.get();
        ASSERT_NE(weapon, nullptr);
        weapon->setActive(true);
        ASSERT_NE(weapon->collider(), nullptr);
        weapon->collider()->setEnabled(true);
        run.frames(60);
        EXPECT_EQ(run.events("block").empty(), novice);
        EXPECT_TRUE(run.events("tell").empty());
        if (novice) {
            striker->object().animator()->setTrigger("Attack1");
            run.frames(3);
            EXPECT_EQ(run.events("tell").size(), 1u) << "the strike animation is what it sees";
        }
    }
}

TEST(Bot, TheExecutableLogsTheBotOnStandardErrorAndDumpsOnStandardOutput) {
    const auto folder = testing_support::freshFolder("bot-executable");
    const std::string log = (folder / "bot.log").string();
    const std::string command = std::string(FISTFALL_BINARY) + " --headless --autoplay-log --scene " +
                                kArena + " --frames 300 --dump Player --data-dir " + folder.string() + " 2>" +
                                log;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        output.append(buffer.data(), n);
    }
    ASSERT_EQ(WEXITSTATUS(pclose(pipe.release())), 0);
    const Json dump = Json::parse(output, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << output;
    EXPECT_EQ(dump["frame"], 300);

    std::ifstream lines(log);
    std::set<std::string> events;
    for (std::string line; std::getline(lines, line);) {
        const Json event = Json::parse(line, nullptr, false);
        ASSERT_TRUE(event.is_object()) << line;
        events.insert(event.value("event", ""));
    }
    EXPECT_TRUE(events.count("target") && events.count("punch") && events.count("block"));
}

// Each boss from a save with the levels before it cleared. The mount of level 8 flies
// three times and only spears bring it down; fists finish both bosses on the ground.
struct BossLevelRun {
    int number;
    int clearedBefore;
    int flights;
    int bossKills; // what its death adds to the kill count
    // Measured over seeds 1 to 20: level 8 is won in 4630 to 6040 frames with 10 to 13
    // spears thrown.
    int budget;
};

class BotWinsTheBossLevel : public ::testing::TestWithParam<std::tuple<BossLevelRun, std::uint64_t>> {};

TEST_P(BotWinsTheBossLevel, FromASaveAndRecordsTheClear) {
    const auto& [level, seed] = GetParam();
    constexpr int kKillsBefore = 33;
    const std::string scene =
        std::string(FISTFALL_ASSETS_DIR) + "/scenes/level" + std::to_string(level.number) + ".json";
    BotRun run(scene, seed, [cleared = level.clearedBefore] {
        for (int before = 1; before <= cleared; ++before) {
            fistfall::PreferenceStore::SetBool("level" + std::to_string(before) + "clear", true);
        }
        fistfall::PreferenceStore::SetInt("killcount", kKillsBefore);
        fistfall::PreferenceStore::Flush();
        fistfall::PreferenceStore::reset();
    });
    const platform::GameObject* winMenu = run.world().findPath("WinMenu");
    ASSERT_NE(winMenu, nullptr);
    int frames = 0;
    int flights = 0;
    bool wasFlying = false;
    while (!winMenu->activeInHierarchy() && frames < level.budget) {
        run.frame();
        ++frames;
        flights += fistfall::BossLevel2::isFlying && !wasFlying ? 1 : 0;
        wasFlying = fistfall::BossLevel2::isFlying;
    }
    ASSERT_TRUE(winMenu->activeInHierarchy())
        << "not won within " << frames << " frames, " << run.events("throw").size() << " spears thrown, "
        << run.events("retry").size() << " retries";
    EXPECT_EQ(flights, level.flights) << "it took off at each of its health levels";
    // Three hits end each flight: every flight took at least three spears, each one
    // thrown after a pick and an aim.
    const auto throws = run.events("throw");
    EXPECT_GE(throws.size(), 3u * level.flights);
    EXPECT_GE(run.events("pick").size(), throws.size());
    EXPECT_GE(run.events("aim").size(), throws.size());
    EXPECT_FALSE(run.events("punch").empty()) << "the ground fight was fought with fists";
    EXPECT_TRUE(run.events("retry").empty()) << "won without dying";

    std::ifstream in(fistfall::PreferenceStore::savePath());
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("level" + std::to_string(level.number) + "clear : True : System.Boolean"),
              std::string::npos)
        << saved.str();
    // A boss level records its clear flag only: the saved count is the one it found.
    EXPECT_NE(saved.str().find("killcount : " + std::to_string(kKillsBefore) + " : System.Int32"),
              std::string::npos)
        << saved.str();
    EXPECT_EQ(GameControl::killCount, kKillsBefore + level.bossKills);
}

std::string bossRunName(const ::testing::TestParamInfo<std::tuple<BossLevelRun, std::uint64_t>>& info) {
    return "Level" + std::to_string(std::get<0>(info.param).number) + "Seed" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(SecondBoss, BotWinsTheBossLevel,
                         ::testing::Combine(::testing::Values(BossLevelRun{8, 7, 3, 1, 12000}),
                                            ::testing::Values(1u, 2u, 3u)),
                         bossRunName);
// Level 4 is won on each of the first twenty seeds in 6480 to 6600 frames. Its boss is met
// on its own line across the lane: met off it, its dash ran aslant through the south wall,
// where fists could not reach it (seeds 2, 5 and 7 were lost so).
INSTANTIATE_TEST_SUITE_P(FirstBoss, BotWinsTheBossLevel,
                         ::testing::Combine(::testing::Values(BossLevelRun{4, 3, 0, 0, 9000}),
                                            ::testing::Values(1u, 2u, 5u, 7u)),
                         bossRunName);

} // namespace
