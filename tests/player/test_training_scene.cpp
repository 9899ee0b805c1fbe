// The training ground as a player meets it: the headless runner pressing its buttons.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"

namespace {

using Json = nlohmann::json;

// Runs the real game program on the training scene without a window, feeds it scripted input for a
// set number of frames and checks the state it prints as JSON at the end. runTraining prepares a
// folder with an optional save and the input script, starts the program and returns its output.
// The two tests are tables: an entry gives a script, a frame count and a check on the parsed dump.
// As the state is seen only once, at the last frame, the frame count decides which moment a case
// looks at.
std::string runTraining(int run, const std::string& save, const std::string& script, int frames) {
    const auto folder = testing_support::freshFolder("training-" + std::to_string(run));
    if (!save.empty()) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the program starts. Binary mode keeps the \r\n in the save text as written. With an
        // empty save no file is made, and the run starts without progress.
        std::ofstream(folder / "Tallybook.txt", std::ios::binary) << save;
    }
    std::ofstream(folder / "input.json") << script;
    // The data directory points at this run's own folder, so cases cannot see each other's saves.
    // 2>&1 joins the error stream to the output, so that messages from a failed run appear in the
    // test report.
    const std::string command = std::string(FISTFALL_BINARY) + " --headless --scene " +
                                std::string(FISTFALL_ASSETS_DIR) + "/scenes/training.json --frames " +
                                std::to_string(frames) + " --data-dir " + folder.string() + " --input " +
                                (folder / "input.json").string() + " 2>&1";
    // The deleter closes the pipe if an exception leaves the function early, for instance while
    // the output string grows.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        // The buffer has no terminating zero, so exactly the n bytes read are appended.
        output.append(buffer.data(), n);
    }
    // release() gives up ownership first, so the pipe is closed once, here, where its exit status
    // can be kept.
    const int status = pclose(pipe.release());
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    return output;
}

TEST(TrainingScene, ButtonsReachThePlayer) {
    struct Case {
        const char* name;
        const char* save;
        const char* script;
        int frames;
        std::function<void(const Json& statics, const Json& objects)> check;
    };
    const std::vector<Case> cases{
        {"punch lands on the dummy", "", R"([{"frame": 5, "press": "Canvas/PunchButton"}])", 12,
         [](const Json& s, const Json& o) {
             // One press at frame 5 must fire the trigger once, not once for each of the remaining
             // frames.
             EXPECT_EQ(o["Player"]["animator"]["Attack1"]["fired"], 1);
             EXPECT_EQ(o["Player"]["audio"]["played"], 1);
             // The effect is looked up with contains because it is absent from the dump until
             // something has been hit.
             EXPECT_TRUE(o.contains("PlayerHitEffect")) << "the punch volume met the dummy";
             EXPECT_EQ(s["PlayerController.isAttacking"], true);
         }},
        {"pistol fires", "",
         R"([{"frame": 5, "press": "Canvas/WeaponMenu/PistolButton"}, {"frame": 7, "press": "Canvas/WeaponMenu/FireButton"}])",
         9,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(s["GameControl.isPistol"], true);
             // Frame 5 draws the pistol and frame 7 fires it; one shot takes one round from 12.
             EXPECT_EQ(s["GameControl.pistolAmmo"], 11);
             EXPECT_EQ(o["Player/Pistol"]["active"], true);
             EXPECT_EQ(o["Player"]["animator"]["ShootPistol"]["fired"], 1);
             EXPECT_EQ(o["Player"]["audio"]["clip"], "pistol");
             EXPECT_TRUE(o.contains("PlayerHitEffect")) << "the bullet reached the dummy";
         }},
        {"block is held while the button is down", "", R"([{"frame": 5, "down": "Canvas/BlockButton"}])", 8,
         [](const Json& s, const Json& o) {
             // The script sends a down and no up, so the block must still hold when the run ends.
             // The next case adds the up at frame 7 and looks one frame later.
             EXPECT_EQ(s["PlayerController.isBlocking"], true);
             EXPECT_EQ(o["Player"]["animator"]["IsBlocking"], true);
         }},
        {"block ends when it comes up", "",
         R"([{"frame": 5, "down": "Canvas/BlockButton"}, {"frame": 7, "up": "Canvas/BlockButton"}])", 8,
         [](const Json& s, const Json&) { EXPECT_EQ(s["PlayerController.isBlocking"], false); }},
        {"jump", "", R"([{"frame": 5, "press": "Canvas/JumpButton"}])", 12,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(s["PlayerController.isFalling"], true);
             // Seven frames after the press the player must already be clearly off the ground,
             // with the falling flag set.
             EXPECT_GT(o["Player"]["position"][1].get<float>(), 0.3f);
         }},
        {"shotgun button hidden before level 4", "",
         R"([{"frame": 5, "press": "Canvas/WeaponMenu/RifleButton"}])", 8,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(o["Canvas/WeaponMenu/RifleButton"]["active"], false);
             // Pressing a hidden button must have no effect, so the script may send the press
             // without failing the run.
             EXPECT_EQ(s["GameControl.isRifle"], false);
         }},
        {"shotgun button after level 4", "level4clear : True : System.Boolean\r\n",
         R"([{"frame": 5, "press": "Canvas/WeaponMenu/RifleButton"}])", 8,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(o["Canvas/WeaponMenu/RifleButton"]["active"], true);
             EXPECT_EQ(s["GameControl.isRifle"], true);
             EXPECT_EQ(o["Player/Shotgun"]["active"], true);
             // Clearing level 4 unlocks the shotgun but not the dog, which comes with the level 5
             // save in the next case.
             EXPECT_EQ(o["PetDog"]["active"], false);
         }},
        {"dog after level 5", "level5clear : True : System.Boolean\r\n", "[]", 3,
         [](const Json&, const Json& o) { EXPECT_EQ(o["PetDog"]["active"], true); }},
    };
    // Numbers start at 0 here and at 100 in the other test, so the two never share a folder even
    // when run side by side.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json dump = Json::parse(runTraining(run++, c.save, c.script, c.frames));
        c.check(dump["statics"], dump["objects"]);
    }
}

// The arena's own pieces: the spear rack, the pit and the death menu's buttons.
TEST(TrainingScene, ArenaPiecesAnswerThePlayer) {
    struct Case {
        const char* name;
        std::string script;
        int frames;
        // The check takes the whole dump because the menu case reads the scene number, which lies
        // beside statics and objects.
        std::function<void(const Json& dump)> check;
    };
    // Walks south-west into the spear rack's pick-up zone and stops there.
    const std::string toRack =
        R"({"frame": 5, "joystick": [-47, -17]}, {"frame": 90, "release": "joystick"})";
    const std::vector<Case> cases{
        {"the pick button shows in the rack's zone", R"([{"frame": 5, "joystick": [-47, -17]}])", 90,
         [](const Json& d) { EXPECT_EQ(d["objects"]["Canvas/PickButton"]["active"], true); }},
        {"picking puts the spear in the hand",
         ("[" + toRack + R"(, {"frame": 100, "press": "Canvas/PickButton"}])"), 110,
         [](const Json& d) {
             const Json& o = d["objects"];
             EXPECT_EQ(d["statics"]["ObjectHandler.isPicked"], true);
             // The positions must match exactly: a held spear sits at the hand's own position, not
             // merely close to it.
             EXPECT_EQ(o["Spear"]["position"], o["Player/Hand"]["position"]);
             // Holding the spear swaps the controls: throw buttons in, punch button and weapon
             // menu out. The throw case checks that the first two swap back.
             EXPECT_EQ(o["Canvas/ThrowButtons"]["active"], true);
             EXPECT_EQ(o["Canvas/PunchButton"]["active"], false);
             EXPECT_EQ(o["Canvas/WeaponMenu"]["active"], false);
         }},
        {"aim and throw launch it", ("[" + toRack + R"(, {"frame": 100, "press": "Canvas/PickButton"},
              {"frame": 120, "press": "Canvas/ThrowButtons/AimButton"},
              {"frame": 150, "press": "Canvas/ThrowButtons/ThrowButton"}])"),
         150,
         [](const Json& d) {
             const Json& o = d["objects"];
             const Json& v = o["Spear"]["velocity"];
             // The length over all three axes is the launch speed whatever the direction. The run
             // stops at the throw's own frame, 150, before flight can change it much.
             const float speed = std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
             EXPECT_NEAR(speed, 30.0f, 0.5f);
             // At speed 30 a vertical part above 5 means an angle of more than about 9.6 degrees.
             // Aiming at frame 120 gave the sweep 30 frames to rise.
             EXPECT_GT(v[1].get<float>(), 5.0f) << "half a second into the sweep: well above the ground";
             EXPECT_EQ(o["Player"]["animator"]["Throw"]["fired"], 1);
             EXPECT_EQ(o["Canvas/PunchButton"]["active"], true);
             EXPECT_EQ(o["Canvas/ThrowButtons"]["active"], false);
             EXPECT_EQ(d["statics"]["ObjectHandler.isPicked"], false);
         }},
        {"a low throw stops at the wall and stays in the arena",
         ("[" + toRack + R"(, {"frame": 100, "press": "Canvas/PickButton"},
              {"frame": 110, "press": "Canvas/ThrowButtons/AimButton"},
              {"frame": 111, "press": "Canvas/ThrowButtons/ThrowButton"}])"),
         300,
         [](const Json& d) {
             const Json& p = d["objects"]["Spear"]["position"];
             // Aiming lasts a single frame here, from 110 to 111, so the spear leaves low. The 189
             // frames after it give time to fly, meet the wall and come to rest.
             EXPECT_LT(std::fabs(p[0].get<float>()), 19.5f) << p;
             EXPECT_LT(std::fabs(p[2].get<float>()), 19.5f) << p;
             EXPECT_GT(p[1].get<float>(), 0.0f) << "lying on the floor, not under it";
             EXPECT_LT(std::fabs(d["objects"]["Spear"]["velocity"][0].get<float>()), 0.01f);
         }},
        {"the pit puts the player back at the start", R"([{"frame": 5, "joystick": [50, 20]},
              {"frame": 200, "release": "joystick"}])",
         260,
         [](const Json& d) {
             // 80 means exactly one fall at 20 health; a second would leave 60.
             EXPECT_EQ(d["statics"]["PlayerStatus.health"], 80.0);
             const Json& p = d["objects"]["Player"]["position"];
             // The start lies near (0, -6) on the floor plane, and half a unit of slack allows for
             // small movement after the return.
             EXPECT_NEAR(p[0].get<float>(), 0.0f, 0.5f);
             EXPECT_NEAR(p[2].get<float>(), -6.0f, 0.5f);
             EXPECT_EQ(d["statics"]["PlayerStatus.isDead"], false);
         }},
        {"the menu button goes to the menu", R"([{"frame": 45, "call": {"object": "DeathMenu",
              "behaviour": "GameObject", "operation": "SetActive", "argument": true}},
              {"frame": 50, "press": "DeathMenu/Panel/MenuButton"}])",
         52, [](const Json& d) { EXPECT_EQ(d["scene"], 0); }},
    };
    int run = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty save makes these cases start without progress. Json::parse throws on anything
        // but JSON, so a run that printed something else fails the test.
        c.check(Json::parse(runTraining(run++, "", c.script, c.frames)));
    }
}

} // namespace
