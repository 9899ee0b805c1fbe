/*
 * Loads the menu scene or a small HUD scene into a real World, taps widgets at their place on the
 * screen and checks what the menu, pause panel, advert and HUD make of it. The saved preferences,
 * the GameControl values and the advert unit id live outside any World, so they carry over from
 * one World to the next unless reset. Tests that need a saved state therefore write it, flush it,
 * forget it in memory and only then build a World, which has to read it back from the file. Input
 * and changed counters are checked after a further frame has run.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/SceneFixture.h"
#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/PreferenceStore.h"
#include "menus/AdSettings.h"
#include "menus/Menu.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace {

namespace fs = std::filesystem;
using fistfall::GameControl;
using fistfall::PreferenceStore;

constexpr double kFrame = 1.0 / 60.0;

// Gives each test a fresh data folder and puts the class-wide values back afterwards. The advert
// unit id is remembered and restored separately, because a test that replaces it would otherwise
// change the adverts of the tests after it.
class MenuTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        freshStart("menus");
        dir = dataFolder().string();
        savedUnit = fistfall::AdSettings::unitId();
    }
    void TearDown() override {
        fistfall::AdSettings::setUnitId(savedUnit);
        platform::StaticRegistry::instance().restoreStartValues();
        SceneTest::TearDown();
    }

    // A new process: the store forgets its table and every class-wide value starts afresh.
    void newProcess() {
        // The save file stays on disk, so a choice still known after this call must have been
        // written there.
        PreferenceStore::reset();
        platform::StaticRegistry::instance().restoreStartValues();
    }

    // Uses EXPECT because ASSERT works only in functions that return void; the failure message
    // names the path.
    platform::GameObject& at(platform::World& world, const std::string& path) {
        platform::GameObject* object = world.findPath(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    platform::Widget& widget(platform::World& world, const std::string& path) {
        return *at(world, path).widget();
    }

    // A tap on a widget's centre, delivered in the next frame.
    void tap(platform::World& world, const std::string& path) {
        // The tap goes to a point, not to the widget itself. Press and release use the same
        // pointer id and are both queued before the one frame that handles them.
        const platform::Vec3 c = at(world, path).transform().position();
        world.pointerDown(1, {c.x, c.y});
        world.pointerUp(1, {c.x, c.y});
        world.runFrame(kFrame);
    }

    // Returns the whole save file as text. If the file does not exist the result is empty, so a
    // search for a saved line fails and the test reports it.
    std::string saveText() const {
        std::ifstream in(dir + "/Tallybook.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir;
    std::string savedUnit;
};

TEST_F(MenuTest, FirstStartWithoutSaveHasSoundOffAndOnlyLevelOneOpen) {
    platform::World world;
    world.loadSceneNow(0);
    world.runFrame(kFrame);

    EXPECT_TRUE(world.audio().paused());
    EXPECT_FALSE(fistfall::Menu::allvolume);
    EXPECT_FALSE(widget(world, "Canvas/SoundToggle").isOn());
    EXPECT_TRUE(widget(world, "Canvas/Level1").interactable);
    for (int level = 2; level <= 9; ++level) {
        EXPECT_FALSE(widget(world, "Canvas/Level" + std::to_string(level)).interactable) << level;
    }
    // No default is stored: the first start writes nothing.
    EXPECT_FALSE(PreferenceStore::HasKey("allvolume"));
    EXPECT_FALSE(fs::exists(dir + "/Tallybook.txt"));
}

TEST_F(MenuTest, SoundSwitchIsSavedAndAppliedAtTheNextStart) {
    {
        // The inner block ends this World before newProcess() runs, as a game that is closed and
        // started again.
        platform::World world;
        world.loadSceneNow(0);
        world.runFrame(kFrame);
        tap(world, "Canvas/SoundToggle");
        EXPECT_TRUE(widget(world, "Canvas/SoundToggle").isOn());
        EXPECT_FALSE(world.audio().paused());
        EXPECT_TRUE(fistfall::Menu::allvolume);
        EXPECT_NE(saveText().find("allvolume : True : System.Boolean"), std::string::npos) << saveText();
    }
    newProcess();
    // Makes sure the value is back at its start, so the true seen below can come only from the
    // file.
    ASSERT_FALSE(fistfall::Menu::allvolume);
    {
        platform::World world;
        world.loadSceneNow(0);
        world.runFrame(kFrame);
        EXPECT_TRUE(fistfall::Menu::allvolume);
        EXPECT_FALSE(world.audio().paused());
        EXPECT_TRUE(widget(world, "Canvas/SoundToggle").isOn());

        // And back off, saved at once.
        tap(world, "Canvas/SoundToggle");
        EXPECT_TRUE(world.audio().paused());
        EXPECT_NE(saveText().find("allvolume : False : System.Boolean"), std::string::npos) << saveText();
    }
}

// A menu built into another scene (the pause panel) applies the saved choice too.
TEST_F(MenuTest, EveryMenuReappliesTheSoundChoiceWhenMade) {
    PreferenceStore::SetBool("allvolume", true);
    PreferenceStore::Flush();
    newProcess();
    platform::World world;
    // No frame runs between loading and the checks: the choice must be applied while the scene is
    // being made.
    world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/menus/hud.json");
    EXPECT_FALSE(world.audio().paused());
    EXPECT_TRUE(widget(world, "PauseMenu/PausePanel/SoundToggle").isOn());
}

// Clearing level n opens level n + 1 and nothing else. The flags are independent of each other:
// with only level 2 cleared, level 3 is open while level 2 itself stays locked.
TEST_F(MenuTest, LevelButtonsUnlockFromTheSavedClearFlags) {
    struct Case {
        std::vector<int> cleared;
        std::set<int> open; // besides level 1, which is always open
    };
    const Case cases[] = {
        {{}, {}},
        {{1, 2, 3}, {2, 3, 4}},
        {{2}, {3}},
        {{8}, {9}},
        {{9}, {}}, // clearing the last level opens nothing
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        PreferenceStore::setDataFolder(dir);
        // Removes the previous case's file before the store forgets its table, so flags from one
        // case cannot open levels in the next.
        fs::remove(dir + "/Tallybook.txt");
        PreferenceStore::reset();
        for (int level : c.cleared) {
            PreferenceStore::SetBool("level" + std::to_string(level) + "clear", true);
        }
        PreferenceStore::Flush();
        newProcess();

        platform::World world;
        world.loadSceneNow(0);
        world.runFrame(kFrame);
        EXPECT_TRUE(widget(world, "Canvas/Level1").interactable);
        for (int level = 2; level <= 9; ++level) {
            EXPECT_EQ(widget(world, "Canvas/Level" + std::to_string(level)).interactable,
                      c.open.count(level) == 1)
                << "level " << level << " with " << c.cleared.size() << " cleared";
        }
    }
}

TEST_F(MenuTest, AdvertThatNeverLoadsIsNeverShownAndBlocksNothing) {
    fistfall::AdSettings::setUnitId("");
    platform::World world;
    world.loadSceneNow(0);
    // 600 frames are 10 s, ten times what the local service takes to load an advert.
    for (int i = 0; i < 600; ++i) {
        world.runFrame(kFrame);
        ASSERT_FALSE(world.adverts().isShowing()) << "frame " << i;
        ASSERT_FALSE(at(world, "AdvertCanvas/Panel").activeSelf()) << "frame " << i;
    }
    EXPECT_EQ(static_cast<platform::LocalAdService&>(world.adverts()).shownCount(), 0);
    const platform::Vec3 level1 = at(world, "Canvas/Level1").transform().position();
    EXPECT_EQ(world.widgetAt({level1.x, level1.y}), &at(world, "Canvas/Level1"));
    tap(world, "Canvas/QuitButton");
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(MenuTest, LoadedAdvertCoversTheMenuOnceUntilClosed) {
    platform::World world; // the local service loads after 1 s
    world.loadSceneNow(0);
    auto& service = static_cast<platform::LocalAdService&>(world.adverts());
    // A load time of 1 s is 60 frames of 1/60 s. One frame either way is allowed for rounding in
    // the summed times.
    int framesUntilShown = 0;
    while (!world.adverts().isShowing() && framesUntilShown < 300) {
        world.runFrame(kFrame);
        ++framesUntilShown;
    }
    ASSERT_TRUE(world.adverts().isShowing());
    EXPECT_GE(framesUntilShown, 59);
    EXPECT_LE(framesUntilShown, 61);
    // Shown the frame it loaded, on top of everything.
    EXPECT_TRUE(at(world, "AdvertCanvas/Panel").activeInHierarchy());
    const platform::Vec3 level1 = at(world, "Canvas/Level1").transform().position();
    EXPECT_NE(world.widgetAt({level1.x, level1.y}), &at(world, "Canvas/Level1"));

    for (int i = 0; i < 30; ++i) {
        world.runFrame(kFrame); // past the guard against presses meant for the menu
    }
    tap(world, "AdvertCanvas/Panel/CloseButton");
    EXPECT_FALSE(world.adverts().isShowing());
    EXPECT_FALSE(at(world, "AdvertCanvas/Panel").activeSelf());
    // Another 5 s, long enough for a second advert to load and show if one were requested.
    for (int i = 0; i < 300; ++i) {
        world.runFrame(kFrame);
    }
    EXPECT_EQ(service.shownCount(), 1);
    EXPECT_EQ(world.widgetAt({level1.x, level1.y}), &at(world, "Canvas/Level1"));
}

TEST_F(MenuTest, PauseStopsTimeResumeRestartsItAndMainMenuLoadsTheMenu) {
    platform::World world;
    world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/menus/hud.json");
    world.runFrame(kFrame);

    tap(world, "PauseMenu/PauseButton");
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    EXPECT_TRUE(at(world, "PauseMenu/PausePanel").activeInHierarchy());
    // Frames still run while paused, which is how the resume tap gets through. Only the scaled
    // time stands still, so the two readings must be exactly equal.
    const double frozen = world.time().time();
    world.runFrame(kFrame);
    EXPECT_EQ(world.time().time(), frozen);

    tap(world, "PauseMenu/PausePanel/ResumeButton");
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    EXPECT_FALSE(at(world, "PauseMenu/PausePanel").activeInHierarchy());

    // Leaves for the menu from a paused game, so the time scale of 1 below shows that leaving also
    // ends the pause.
    tap(world, "PauseMenu/PauseButton");
    tap(world, "PauseMenu/PausePanel/MenuButton");
    EXPECT_EQ(world.sceneIndex(), 0);
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    EXPECT_NE(world.findPath("Canvas/Level1"), nullptr);
}

TEST_F(MenuTest, AmmoTextFollowsTheSelectedGunAndKeepsItInBareHands) {
    GameControl::pistolAmmo = 12;
    platform::World world;
    world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/menus/hud.json");
    world.runFrame(kFrame);
    EXPECT_EQ(widget(world, "Hud/AmmoText").text, "12");

    struct Step {
        bool pistol, shotgun;
        int pistolAmmo, shotgunAmmo;
        const char* shown;
    };
    // The steps build on each other, because bare hands keep the last text and ignore the new
    // counts. After the shotgun's 2, a count of 1 or 0 still shows 2; after the pistol's 5, a
    // count of 0 still shows 5.
    const Step steps[] = {
        {true, false, 7, 2, "7"},  {false, true, 7, 2, "2"},
        {false, false, 5, 1, "2"}, // bare hands: the shotgun's count stays
        {false, false, 5, 0, "2"}, {true, false, 5, 0, "5"},
        {false, false, 0, 0, "5"},
    };
    for (const Step& s : steps) {
        GameControl::isPistol = s.pistol;
        GameControl::isRifle = s.shotgun;
        GameControl::isUnarmed = !s.pistol && !s.shotgun;
        GameControl::pistolAmmo = s.pistolAmmo;
        GameControl::shotgunAmmo = s.shotgunAmmo;
        world.runFrame(kFrame);
        EXPECT_EQ(widget(world, "Hud/AmmoText").text, s.shown)
            << "pistol " << s.pistol << " shotgun " << s.shotgun << " ammo " << s.pistolAmmo << "/"
            << s.shotgunAmmo;
    }
}

TEST_F(MenuTest, KillTextShowsTheLifetimeCountEachFrame) {
    GameControl::killCount = 57;
    platform::World world;
    world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/menus/hud.json");
    world.runFrame(kFrame);
    EXPECT_EQ(widget(world, "Hud/KillText").text, "57");
    fistfall::countKill(fistfall::KillKind::Ordinary);
    world.runFrame(kFrame);
    EXPECT_EQ(widget(world, "Hud/KillText").text, "58");
}

// The start values are restored in each round, and the flag is set before the scene loads, so the
// button sees it from its first frame.
TEST_F(MenuTest, DogSkillButtonAppearsOnlyAfterLevelEight) {
    for (const bool cleared : {false, true}) {
        platform::StaticRegistry::instance().restoreStartValues();
        GameControl::isLevel8Clear = cleared;
        platform::World world;
        world.loadSceneFileNow(std::string(FISTFALL_TEST_DATA) + "/menus/hud.json");
        world.runFrame(kFrame);
        EXPECT_EQ(at(world, "SkillCanvas/DogSkill").activeSelf(), cleared) << cleared;
    }
}

// Levels past those built so far load build indices with no scene: the game logs it and does not crash.
TEST_F(MenuTest, MovingToAMissingSceneIsLoggedNotFatal) {
    std::vector<std::string> errors;
    // The sink writes into the local errors list, so the previous one must be put back before this
    // test returns. The message is a view and is copied into a string.
    auto previous = platform::setLogSink([&](platform::LogLevel level, std::string_view message) {
        if (level == platform::LogLevel::Error) {
            errors.emplace_back(message);
        }
    });
    platform::World world;
    world.loadSceneNow(0);
    world.runFrame(kFrame);
    world.findPath("Canvas")->getBehaviour<fistfall::Menu>()->MoveScene(99);
    EXPECT_NO_THROW(world.runFrame(kFrame));
    // The second frame shows that the World carries on and that the failed load is not tried
    // again: exactly one error may be logged in the whole test.
    EXPECT_NO_THROW(world.runFrame(kFrame));
    platform::setLogSink(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("99"), std::string::npos) << errors[0];
}

} // namespace
