// The training ground as a player meets it: the headless runner pressing its buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"

namespace {

using Json = nlohmann::json;

std::string runTraining(int run, const std::string& save, const std::string& script, int frames) {
    const auto folder = testing_support::freshFolder("training-" + std::to_string(run));
    if (!save.empty()) {
        std::ofstream(folder / "Tallybook.txt", std::ios::binary) << save;
    }
    std::ofstream(folder / "input.json") << script;
    const std::string command = std::string(FISTFALL_BINARY) + " --headless --scene 1 --frames " +
                                std::to_string(frames) + " --data-dir " + folder.string() + " --input " +
                                (folder / "input.json").string() + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        output.append(buffer.data(), n);
    }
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
             EXPECT_EQ(o["Player"]["animator"]["Attack1"]["fired"], 1);
             EXPECT_EQ(o["Player"]["audio"]["played"], 1);
             EXPECT_TRUE(o.contains("PlayerHitEffect")) << "the punch volume met the dummy";
             EXPECT_EQ(s["PlayerController.isAttacking"], true);
         }},
        {"pistol fires", "",
         R"([{"frame": 5, "press": "Canvas/PistolButton"}, {"frame": 7, "press": "Canvas/FireButton"}])", 9,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(s["GameControl.isPistol"], true);
             EXPECT_EQ(s["GameControl.pistolAmmo"], 11);
             EXPECT_EQ(o["Player/Pistol"]["active"], true);
             EXPECT_EQ(o["Player"]["animator"]["ShootPistol"]["fired"], 1);
             EXPECT_EQ(o["Player"]["audio"]["clip"], "pistol");
             EXPECT_TRUE(o.contains("PlayerHitEffect")) << "the bullet reached the dummy";
         }},
        {"block is held while the button is down", "", R"([{"frame": 5, "down": "Canvas/BlockButton"}])", 8,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(s["PlayerController.isBlocking"], true);
             EXPECT_EQ(o["Player"]["animator"]["IsBlocking"], true);
         }},
        {"block ends when it comes up", "",
         R"([{"frame": 5, "down": "Canvas/BlockButton"}, {"frame": 7, "up": "Canvas/BlockButton"}])", 8,
         [](const Json& s, const Json&) { EXPECT_EQ(s["PlayerController.isBlocking"], false); }},
        {"jump", "", R"([{"frame": 5, "press": "Canvas/JumpButton"}])", 12,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(s["PlayerController.isFalling"], true);
             EXPECT_GT(o["Player"]["position"][1].get<float>(), 0.3f);
         }},
        {"shotgun button hidden before level 4", "", R"([{"frame": 5, "press": "Canvas/RifleButton"}])", 8,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(o["Canvas/RifleButton"]["active"], false);
             EXPECT_EQ(s["GameControl.isRifle"], false);
         }},
        {"shotgun button after level 4", "level4clear : True : System.Boolean\r\n",
         R"([{"frame": 5, "press": "Canvas/RifleButton"}])", 8,
         [](const Json& s, const Json& o) {
             EXPECT_EQ(o["Canvas/RifleButton"]["active"], true);
             EXPECT_EQ(s["GameControl.isRifle"], true);
             EXPECT_EQ(o["Player/Shotgun"]["active"], true);
             EXPECT_EQ(o["PetDog"]["active"], false);
         }},
        {"dog after level 5", "level5clear : True : System.Boolean\r\n", "[]", 3,
         [](const Json&, const Json& o) { EXPECT_EQ(o["PetDog"]["active"], true); }},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json dump = Json::parse(runTraining(run++, c.save, c.script, c.frames));
        c.check(dump["statics"], dump["objects"]);
    }
}

} // namespace
