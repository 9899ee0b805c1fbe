// The settings panel, reached from the menu and from the pause menu: what it
// stores under which key, what a new process reads back, and a save of an older
// build (no settings in it) reading as the defaults and keeping what it held.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../support/SceneFixture.h"
#include "core/PreferenceStore.h"
#include "menus/Settings.h"
#include "platform/World.h"

namespace {

using fistfall::PreferenceStore;
using fistfall::Settings;

constexpr double kFrame = 1.0 / 60.0;

class SettingsTest : public testing_support::SceneTest {
  protected:
    void SetUp() override { freshStart("settings"); }

    platform::GameObject& at(const std::string& path) {
        platform::GameObject* object = currentWorld().findPath(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    platform::Widget& widget(const std::string& path) { return *at(path).widget(); }

    // A tap at a share of a widget's width from its left edge (0.5: its centre).
    void tap(const std::string& path, float across = 0.5f) {
        platform::GameObject& object = at(path);
        const platform::Vec3 c = object.transform().position();
        const platform::Vec2 point{c.x + (across - 0.5f) * object.widget()->size.x, c.y};
        currentWorld().pointerDown(1, point);
        currentWorld().pointerUp(1, point);
        currentWorld().runFrame(kFrame);
    }

    void openMenu() {
        newWorld();
        loadTestScene(0);
        currentWorld().runFrame(kFrame);
        tap("Canvas/SettingsButton");
        ASSERT_TRUE(at("Canvas/Settings").activeInHierarchy()) << "the menu's button opens the panel";
    }

    void writeSave(const std::string& text) const {
        std::ofstream(dataFolder() / "Tallybook.txt", std::ios::binary) << text;
    }
    std::string saveText() const {
        std::ifstream in(dataFolder() / "Tallybook.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

void expectDefaults(const Settings& s) {
    const Settings defaults;
    EXPECT_EQ(s.musicVolume, defaults.musicVolume);
    EXPECT_EQ(s.effectsVolume, defaults.effectsVolume);
    EXPECT_EQ(s.leftHanded, defaults.leftHanded);
    EXPECT_EQ(s.vibration, defaults.vibration);
    EXPECT_EQ(s.reduceMotion, defaults.reduceMotion);
    EXPECT_EQ(s.buttonSize, defaults.buttonSize);
    EXPECT_EQ(s.buttonOpacity, defaults.buttonOpacity);
}

TEST_F(SettingsTest, DefaultsAreFullVolumeVibrationOnAndTheControlsAsDesigned) {
    const Settings s = Settings::load();
    EXPECT_EQ(s.musicVolume, 1.0f);
    EXPECT_EQ(s.effectsVolume, 1.0f);
    EXPECT_FALSE(s.leftHanded);
    EXPECT_TRUE(s.vibration);
    EXPECT_FALSE(s.reduceMotion);
    EXPECT_EQ(s.buttonSize, 1);
    EXPECT_EQ(s.buttonScale(), 1.0f);
    EXPECT_EQ(s.buttonOpacity, 1.0f);
}

// Every control of the panel, worked as a thumb would, lands under its key with its
// type; Back writes the file, and a new process reads every setting back.
TEST_F(SettingsTest, EachChangeIsStoredUnderItsKeyAndReadBackByANewProcess) {
    openMenu();
    const std::string panel = "Canvas/Settings/";
    tap(panel + "MusicVolume", 0.25f);
    tap(panel + "EffectsVolume", 0.75f);
    tap(panel + "ButtonSize", 0.9f); // the far end of three steps: large
    tap(panel + "ButtonOpacity", 0.0f);
    tap(panel + "LeftHanded");
    tap(panel + "Vibration");
    tap(panel + "ReduceMotion");
    EXPECT_EQ(widget(panel + "ButtonSize").value(), 2.0f) << "snapped to its step";
    EXPECT_EQ(widget(panel + "ButtonSizeLabel").text, "Size: Large");
    tap(panel + "BackButton");
    EXPECT_FALSE(at("Canvas/Settings").activeInHierarchy());

    const std::string file = saveText();
    for (const char* entry : {"musicvolume : 0.25 : System.Single", "effectsvolume : 0.75 : System.Single",
                              "buttonsize : 2 : System.Int32", "buttonopacity : 0.3 : System.Single",
                              "lefthanded : True : System.Boolean", "vibration : False : System.Boolean",
                              "reducemotion : True : System.Boolean"}) {
        EXPECT_NE(file.find(entry), std::string::npos) << entry << " in " << file;
    }

    PreferenceStore::reset(); // a new process
    const Settings s = Settings::load();
    EXPECT_FLOAT_EQ(s.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(s.effectsVolume, 0.75f);
    EXPECT_EQ(s.buttonSize, 2);
    EXPECT_FLOAT_EQ(s.buttonOpacity, Settings::kMinButtonOpacity);
    EXPECT_TRUE(s.leftHanded);
    EXPECT_FALSE(s.vibration);
    EXPECT_TRUE(s.reduceMotion);

    // Opened again, the panel shows what is stored.
    openMenu();
    EXPECT_FLOAT_EQ(widget(panel + "MusicVolume").value(), 0.25f);
    EXPECT_FLOAT_EQ(widget(panel + "EffectsVolume").value(), 0.75f);
    EXPECT_EQ(widget(panel + "ButtonSize").value(), 2.0f);
    EXPECT_TRUE(widget(panel + "LeftHanded").isOn());
    EXPECT_FALSE(widget(panel + "Vibration").isOn());
    EXPECT_TRUE(widget(panel + "ReduceMotion").isOn());
    EXPECT_EQ(widget(panel + "ButtonSizeLabel").text, "Size: Large");
}

TEST_F(SettingsTest, ThePauseMenuOpensThePanelAndBackReturnsToIt) {
    newWorld();
    loadTestScene(1);
    currentWorld().runFrame(kFrame);
    tap("PauseMenu/PauseButton");
    tap("PauseMenu/PausePanel/SettingsButton");
    ASSERT_TRUE(at("PauseMenu/Settings").activeInHierarchy());
    tap("PauseMenu/Settings/LeftHanded");
    tap("PauseMenu/Settings/BackButton");
    EXPECT_FALSE(at("PauseMenu/Settings").activeInHierarchy());
    EXPECT_TRUE(at("PauseMenu/PausePanel").activeInHierarchy()) << "back on the pause menu";
    EXPECT_EQ(currentWorld().time().timeScale(), 0.0f) << "still paused";
    PreferenceStore::reset();
    EXPECT_TRUE(Settings::load().leftHanded);
}

// A save of an older build: progress and the sound switch, no settings at all.
TEST_F(SettingsTest, AnOlderSaveLoadsWithDefaultsAndKeepsItsEntriesAsTheyWere) {
    const std::string older = "level1clear : True : System.Boolean ; killcount : 57 : System.Int32 ; "
                              "allvolume : True : System.Boolean";
    writeSave(older);
    expectDefaults(Settings::load());

    // Opening the panel shows the defaults and changes nothing: the file stays as it was.
    openMenu();
    EXPECT_EQ(widget("Canvas/Settings/MusicVolume").value(), 1.0f);
    EXPECT_TRUE(widget("Canvas/Settings/Vibration").isOn());
    EXPECT_EQ(widget("Canvas/Settings/ButtonSizeLabel").text, "Size: Medium");
    tap("Canvas/Settings/BackButton");
    PreferenceStore::Flush();
    EXPECT_EQ(saveText(), older);

    // A change keeps the old entries word for word, in front of the new keys.
    openMenu();
    tap("Canvas/Settings/ReduceMotion");
    tap("Canvas/Settings/BackButton");
    const std::string file = saveText();
    EXPECT_EQ(file.rfind(older + " ; ", 0), 0u) << file;
    PreferenceStore::reset();
    EXPECT_TRUE(PreferenceStore::GetBool("level1clear"));
    EXPECT_EQ(PreferenceStore::GetInt("killcount"), 57);
    EXPECT_TRUE(PreferenceStore::GetBool("allvolume"));
    EXPECT_TRUE(Settings::load().reduceMotion);
}

// A value another writer left that the game would never store reads as something sound.
TEST_F(SettingsTest, ValuesOutOfRangeOrOfAnotherTypeReadAsSoundOnes) {
    struct Case {
        const char* save;
        float musicVolume;
        std::int32_t buttonSize;
        float buttonOpacity;
        bool vibration;
    };
    const Case cases[] = {
        {"musicvolume : 7 : System.Single ; buttonsize : 9 : System.Int32", 1.0f, 2, 1.0f, true},
        {"musicvolume : -2 : System.Single ; buttonsize : -1 : System.Int32 ; buttonopacity : 0 : "
         "System.Single",
         0.0f, 0, Settings::kMinButtonOpacity, true},
        {"musicvolume : nan : System.Single ; buttonopacity : 5 : System.Single", 1.0f, 1, 1.0f, true},
        // Another type: the default, not a zero.
        {"musicvolume : True : System.Boolean ; buttonsize : 2 : System.Single ; vibration : 0 : "
         "System.Int32",
         1.0f, 1, 1.0f, true},
        {"musicvolume : 0.5 : System.Single ; vibration : False : System.Boolean", 0.5f, 1, 1.0f, false},
    };
    for (const Case& c : cases) {
        writeSave(c.save);
        PreferenceStore::reset();
        const Settings s = Settings::load();
        EXPECT_FLOAT_EQ(s.musicVolume, c.musicVolume) << c.save;
        EXPECT_EQ(s.buttonSize, c.buttonSize) << c.save;
        EXPECT_FLOAT_EQ(s.buttonOpacity, c.buttonOpacity) << c.save;
        EXPECT_EQ(s.vibration, c.vibration) << c.save;
        EXPECT_FALSE(std::isnan(s.musicVolume)) << c.save;
    }
}

} // namespace
