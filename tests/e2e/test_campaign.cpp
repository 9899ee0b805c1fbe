// The whole campaign as a player plays it: from the menu's "Level 1" button, each level
// won by the bot and left through its win menu, to the last level's way back to the menu.
// `CampaignPlay` is the game's longest test and carries the ctest label "campaign";
// `CampaignDriver` holds the quick cases of the driver itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "../support/GameRecords.h"
#include "../support/SceneFixture.h"
#include "app/Campaign.h"
#include "app/Runner.h"
#include "core/GameControl.h"
#include "platform/World.h"
#include "player/PlayerStatus.h"
#include "story/StoryIntroFinal.h"

namespace {

using fistfall::GameControl;
using platform::GameObject;
using Visit = fistfall::Campaign::Visit;

std::string lastLines(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= count && at != std::string::npos && at > 0; ++n) {
        at = text.rfind('\n', at - 1);
    }
    return at == std::string::npos ? text : text.substr(at + 1);
}

// The menu's level buttons: the buttons that start a level, by the build index they load.
std::map<int, const GameObject*> levelButtons(const platform::World& world) {
    std::map<int, const GameObject*> out;
    for (GameObject* o : world.allObjects()) {
        const platform::Widget* w = o->widget();
        if (!w || w->kind != platform::Widget::Kind::Button) {
            continue;
        }
        for (const platform::UiBinding& call : w->onClick) {
            if (call.behaviour == "Menu" && call.operation == "MoveScene" &&
                call.argument.is_number_integer() && call.argument.get<int>() > 0) {
                out[call.argument.get<int>()] = o;
            }
        }
    }
    return out;
}

// A run of the campaign in a world of its own, as the runner makes it.
class CampaignRun {
  public:
    CampaignRun(const std::filesystem::path& dataFolder, const std::string& scene, std::uint64_t seed)
        : options_(optionsFor(dataFolder, scene, seed)), world_(fistfall::worldOptionsFor(options_)),
          campaign_(seed, &log_) {
        fistfall::prepareWorld(world_, options_);
        fistfall::loadStartScene(world_, scene);
    }

    void frame() {
        campaign_.beforeFrame(world_);
        world_.runFrame(testing_support::kFrame);
    }
    platform::World& world() { return world_; }
    fistfall::Campaign& campaign() { return campaign_; }
    std::string log() const { return log_.str(); }
    // The log's events of one kind, in order.
    std::vector<nlohmann::json> events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        std::istringstream lines(log_.str());
        for (std::string line; std::getline(lines, line);) {
            nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
            if (event.is_object() && event["event"] == kind) {
                out.push_back(event);
            }
        }
        return out;
    }

  private:
    static fistfall::RunOptions optionsFor(const std::filesystem::path& dataFolder, const std::string& scene,
                                           std::uint64_t seed) {
        fistfall::RunOptions options;
        options.scene = scene;
        options.seed = seed;
        options.dataDir = dataFolder.string();
        options.autoplay = true;
        return options;
    }

    fistfall::RunOptions options_;
    platform::World world_;
    std::ostringstream log_;
    fistfall::Campaign campaign_;
};

struct Level {
    int buildIndex;
    const char* clearKey; // the key its win stores
    bool savesKillCount;  // the boss levels store no kill count: the next level's start takes theirs back
};
const Level kLevels[] = {
    {1, "level1clear", true}, {2, "level2clear", true},  {3, "level3clear", true}, {4, "level4clear", false},
    {5, "level5clear", true}, {6, "level6clear", true},  {7, "level7clear", true}, {8, "level8clear", false},
    {9, "level9clear", true}, {10, "level7clear", true},
};
// Measured with seed 1: every level won without a death, the longest (level 6) in 7970
// frames, about 52 200 in all.
constexpr int kLevelBudget = 20000; // frames in one level before the run counts as stuck

class CampaignPlay : public testing_support::SceneTest {};

TEST_F(CampaignPlay, FromAFreshSaveEveryLevelIsWonInTurnThroughItsWinMenuAndTheMenuOpensThemAll) {
    freshStart("campaign");
    CampaignRun run(dataFolder(), "0", 1);
    run.frame();
    for (const auto& [index, button] : levelButtons(run.world())) {
        EXPECT_EQ(button->widget()->interactable, index == 1) << button->path() << " on a fresh save";
    }

    // Kills are counted from the enemies themselves, per visit; a visit's kills count for
    // good when its director saves them, or while no kill count has been saved at all.
    int killsKept = 0;
    bool killCountSaved = false;
    int visitKills = 0;
    int countedAt = -1;
    auto settle = [&](const Visit& visit) {
        const auto level = std::find_if(std::begin(kLevels), std::end(kLevels),
                                        [&](const Level& l) { return l.buildIndex == visit.buildIndex; });
        const bool saves = visit.won && level != std::end(kLevels) && level->savesKillCount;
        if (saves || !killCountSaved) {
            killsKept += visitKills;
        }
        killCountSaved = killCountSaved || saves;
    };
    platform::ObjectRef scene(run.world().roots().front());
    while (!run.campaign().over() && run.campaign().fault().empty()) {
        const Visit& current = run.campaign().visits().back();
        ASSERT_LT(current.frames, static_cast<std::uint64_t>(kLevelBudget))
            << current.file << " not left within " << kLevelBudget << " frames\n"
            << lastLines(run.log(), 30);
        run.frame();
        if (scene.get() != run.world().roots().front()) {
            // Replaced at the end of the frame: the campaign has yet to see the new scene.
            settle(run.campaign().visits().back());
            scene = platform::ObjectRef(run.world().roots().front());
            visitKills = 0;
            countedAt = -1;
        } else if (countedAt != GameControl::killCount || run.campaign().visits().back().won ||
                   run.campaign().visits().back().died) {
            visitKills = testing_support::countedDeadEnemies(run.world());
            countedAt = GameControl::killCount;
        }
    }
    ASSERT_EQ(run.campaign().fault(), "") << lastLines(run.log(), 30);
    run.frame(); // the menu's first frame unlocks its buttons

    // Menu, then each level until it is won (a death retries it), then the menu again.
    const std::vector<Visit>& visits = run.campaign().visits();
    ASSERT_GE(visits.size(), 2u);
    EXPECT_EQ(visits.front().buildIndex, 0);
    EXPECT_EQ(visits.back().buildIndex, 0);
    std::vector<int> won;
    for (std::size_t i = 1; i + 1 < visits.size(); ++i) {
        const Visit& visit = visits[i];
        const int expected = won.empty() ? 1 : won.back() + 1; // a death retries the same level
        EXPECT_EQ(visit.buildIndex, expected) << "visit " << i << " (" << visit.file << ")";
        EXPECT_TRUE(visit.won || visit.died) << visit.file << " left neither won nor lost";
        if (visit.won) {
            won.push_back(visit.buildIndex);
            RecordProperty("level" + std::to_string(visit.buildIndex) + "Frames",
                           static_cast<int>(visit.frames));
        }
    }
    std::vector<int> allLevels;
    for (const Level& level : kLevels) {
        allLevels.push_back(level.buildIndex);
    }
    EXPECT_EQ(won, allLevels);
    // Each level after the first came from the last one's win menu, pressed through its button.
    EXPECT_EQ(run.events("next level").size(), std::size(kLevels) - 1);
    EXPECT_EQ(run.events("start").size(), 1u);
    EXPECT_EQ(run.events("last level left").size(), 1u);

    const std::string saved = testing_support::fileText(dataFolder() / "Tallybook.txt");
    for (int n = 1; n <= 9; ++n) {
        EXPECT_NE(saved.find("level" + std::to_string(n) + "clear : True : System.Boolean"),
                  std::string::npos)
            << "level " << n << " in " << saved;
    }
    EXPECT_NE(saved.find("killcount : " + std::to_string(killsKept) + " : System.Int32"), std::string::npos)
        << killsKept << " kills kept, saved: " << saved;
    EXPECT_EQ(GameControl::killCount, killsKept);
    RecordProperty("killcount", killsKept);

    const std::map<int, const GameObject*> buttons = levelButtons(run.world());
    EXPECT_EQ(buttons.size(), 9u);
    for (const auto& [index, button] : buttons) {
        EXPECT_TRUE(button->widget()->interactable) << button->path();
    }
}

// --- the driver on its own -------------------------------------------------------

// A director's stand-in: the campaign knows a win menu by the field that holds it.
class WinMenuHolder : public platform::Behaviour {
  public:
    platform::ObjectRef winMenu;
};
const platform::BehaviourType<WinMenuHolder> winMenuHolderType{
    "CampaignTestWinMenuHolder", {platform::field("winMenu", &WinMenuHolder::winMenu)}};

// A scene whose win menu shows from the start, with the buttons given.
std::string wonScene(const std::string& buttons, const std::string& story = "") {
    return testing_support::writeTempFile("campaign-won.json", R"({
      "name": "Won",
      "objects": [
        {"name": "GameControl", "behaviours": [{"type": "GameControl"}]},
        {"name": "Director", "behaviours": [{"type": "CampaignTestWinMenuHolder", "fields": {"winMenu": "WinMenu"}}]},
        {"name": "WinMenu", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]},
         "behaviours": [{"type": "Menu"}],
         "children": [)" + buttons + R"(]}
        )" + story + R"(
      ]
    })");
}

std::string sceneButton(const std::string& name, int index, int y) {
    return R"({"name": ")" + name + R"(", "position": [0, )" + std::to_string(y) +
           R"(, 0], "ui": {"type": "button", "size": [300, 100], "onClick": [{"object": "WinMenu", "behaviour": "Menu", "operation": "MoveScene", "argument": )" +
           std::to_string(index) + "}]}}";
}

class CampaignDriver : public testing_support::SceneTest {
  protected:
    void SetUp() override { freshStart("campaign-driver"); }
};

TEST_F(CampaignDriver, AtTheMenuItClosesTheAdvertThenPressesLevelOne) {
    CampaignRun run(dataFolder(), "0", 1);
    bool advertShown = false;
    int frames = 0;
    while (run.world().sceneIndex() != 1 && frames < 600) {
        run.frame();
        ++frames;
        if (const GameObject* panel = run.world().findPath("AdvertCanvas/Panel")) {
            advertShown = advertShown || panel->activeInHierarchy();
        }
    }
    EXPECT_EQ(run.world().sceneIndex(), 1);
    run.frame(); // the campaign sees the level
    EXPECT_TRUE(advertShown) << "the advert shows on the menu before the press";
    EXPECT_FALSE(run.world().adverts().isShowing());
    ASSERT_EQ(run.events("advert closed").size(), 1u);
    ASSERT_EQ(run.events("start").size(), 1u);
    EXPECT_LT(run.events("advert closed")[0]["frame"], run.events("start")[0]["frame"]);
    EXPECT_EQ(run.events("start")[0]["button"], "Canvas/Level1");
    ASSERT_EQ(run.campaign().visits().size(), 2u);
    EXPECT_EQ(run.campaign().visits()[0].buildIndex, 0);
    EXPECT_EQ(run.campaign().visits()[1].buildIndex, 1);
    EXPECT_FALSE(run.campaign().over());
}

TEST_F(CampaignDriver, TheHeadlessRunnerUnderAutoplayStartsTheCampaignFromTheMenu) {
    fistfall::RunOptions options;
    options.headless = true;
    options.autoplay = true;
    options.autoplayLog = true;
    options.scene = "0";
    options.frames = 150;
    options.dataDir = dataFolder().string();
    options.dumpPaths = {"GameControl"};
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(fistfall::runHeadless(options, out, err), 0) << err.str();
    EXPECT_EQ(nlohmann::json::parse(out.str())["scene"], 1) << "level 1 is playing";
    EXPECT_NE(err.str().find(R"("event":"start","button":"Canvas/Level1")"), std::string::npos) << err.str();
}

TEST_F(CampaignDriver, ADeathRetriesTheSameLevelWhichIsThenWon) {
    CampaignRun run(dataFolder(), "1", 1);
    for (int i = 0; i < 70; ++i) {
        run.frame(); // the player is shown
    }
    fistfall::PlayerStatus::health = 1.0f; // the first blow kills
    int frames = 0;
    while ((run.campaign().visits().size() < 2 || !run.campaign().visits().back().won) && frames < 8000) {
        run.frame();
        ++frames;
    }
    const std::vector<Visit>& visits = run.campaign().visits();
    ASSERT_EQ(visits.size(), 2u) << lastLines(run.log(), 20);
    EXPECT_TRUE(visits[0].died);
    EXPECT_FALSE(visits[0].won);
    EXPECT_EQ(visits[1].buildIndex, 1) << "the same level again";
    EXPECT_FALSE(visits[1].died);
    EXPECT_TRUE(visits[1].won);
    EXPECT_EQ(run.events("retry").size(), 1u);
    EXPECT_EQ(run.events("died").size(), 1u);
    EXPECT_EQ(run.campaign().fault(), "");
}

TEST_F(CampaignDriver, AWayOnThatLoadsNothingStopsTheCampaignAndSaysWhere) {
    CampaignRun run(dataFolder(),
                    wonScene(sceneButton("NextButton", 99, 30) + "," + sceneButton("MenuButton", 0, -100)),
                    1);
    int frames = 0;
    while (run.campaign().fault().empty() && frames < 1200) {
        run.frame();
        ++frames;
    }
    EXPECT_EQ(run.campaign().fault(),
              "campaign-won.json: the win menu's way on to build index 99 loaded no scene");
    EXPECT_FALSE(run.events("next level").empty()) << "the way on was tried";
    const std::string before = run.log();
    for (int i = 0; i < 120; ++i) {
        run.frame();
    }
    EXPECT_EQ(run.log(), before) << "nothing pressed once stopped";
    EXPECT_EQ(run.world().sceneFile(), run.campaign().visits().back().file);
    EXPECT_FALSE(run.campaign().over());
}

TEST_F(CampaignDriver, TheLastWinMenuLeadsHomeOnceItsClosingPageIsReadAndTheCampaignIsOver) {
    const std::string page = R"(,
        {"name": "Closing", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]},
         "children": [
           {"name": "Page", "ui": {"type": "text", "size": [900, 200], "text": "The end."},
            "behaviours": [{"type": "StoryIntroFinal",
                            "fields": {"storyText": "Closing/Page", "introObject": "Closing", "scriptLocation": "After"}}]}
         ]},
        {"name": "After", "active": false})";
    CampaignRun run(dataFolder(), wonScene(sceneButton("MenuButton", 0, -100), page), 1);
    int frames = 0;
    int pageDone = -1;
    while (!run.campaign().over() && frames < 1200) {
        run.frame();
        ++frames;
        if (pageDone < 0 && !run.world().findPath("Closing")->activeInHierarchy()) {
            pageDone = frames;
        }
    }
    ASSERT_TRUE(run.campaign().over()) << run.log();
    EXPECT_EQ(run.world().sceneIndex(), 0);
    // 8 characters typed a frame each, then 5 s held.
    EXPECT_GE(pageDone, 8 + 300);
    ASSERT_EQ(run.events("last level left").size(), 1u);
    EXPECT_EQ(run.events("last level left")[0]["button"], "WinMenu/MenuButton");
    EXPECT_GE(run.events("last level left")[0]["frame"].get<int>(), pageDone + 30) << "read, then pressed";
    EXPECT_EQ(run.events("campaign over").size(), 1u);
    ASSERT_EQ(run.campaign().visits().size(), 2u);
    EXPECT_TRUE(run.campaign().visits()[0].won);
    EXPECT_EQ(run.campaign().visits()[1].buildIndex, 0);
}

} // namespace
