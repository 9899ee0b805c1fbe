// The headless runner as a user runs it: a scene, an input script, a JSON dump.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"

namespace {

struct RunResult {
    int exitCode;
    std::string output;
};

RunResult runFistfall(const std::string& arguments) {
    const std::string command = std::string(FISTFALL_BINARY) + " " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        output.append(buffer.data(), n);
    }
    const int status = pclose(pipe.release());
    return {WEXITSTATUS(status), output};
}

std::string demoScene() {
    return std::string(FISTFALL_ASSETS_DIR) + "/scenes/demo.json";
}

TEST(Runner, JoystickDragShowsInTheAxesAndSavedProgressInTheStatics) {
    const auto folder = testing_support::freshFolder("runner");
    std::ofstream(folder / "Tallybook.txt", std::ios::binary)
        << "level1clear : True : System.Boolean ; killcount : 57 : System.Int32\r\n";
    // Frame 1: the stick has not recorded its rest position before the first touch.
    std::ofstream(folder / "input.json") << R"([{"frame": 1, "joystick": [30, 40]}])";
    const RunResult run =
        runFistfall("--headless --scene " + demoScene() + " --frames 5 --data-dir " + folder.string() +
                    " --input " + (folder / "input.json").string() + " --dump Canvas/Joystick");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto dump = nlohmann::json::parse(run.output);
    EXPECT_EQ(dump["axes"]["Horizontal"], 0.6);
    EXPECT_EQ(dump["axes"]["Vertical"], 0.8);
    EXPECT_EQ(dump["statics"]["GameControl.isLevel1Clear"], true);
    EXPECT_EQ(dump["statics"]["GameControl.killCount"], 57);
    EXPECT_EQ(dump["statics"]["Joystick.isWalking"], true);
    EXPECT_EQ(dump["frame"], 5);
    EXPECT_EQ(dump["objects"].size(), 1u);
}

TEST(Runner, SameInputsGiveTheSameDumpByteForByte) {
    const auto folder = testing_support::freshFolder("runner-determinism");
    std::ofstream(folder / "input.json")
        << R"([{"frame": 3, "joystick": [50, 0]}, {"frame": 30, "press": "Canvas/InteractButton"},
              {"frame": 40, "release": "joystick"}])";
    const std::string args = "--headless --scene " + demoScene() + " --frames 90 --seed 5 --data-dir " +
                             folder.string() + " --input " + (folder / "input.json").string();
    const RunResult first = runFistfall(args);
    const RunResult second = runFistfall(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output, second.output);
    const auto dump = nlohmann::json::parse(first.output);
    EXPECT_LT(dump["objects"]["Crate"]["position"][1].get<double>(), 1.0) << "the crate fell onto the floor";
}

TEST(Runner, BadArgumentsAndUnknownPathsFailWithAClearMessage) {
    const auto folder = testing_support::freshFolder("runner-errors");
    std::ofstream(folder / "input.json") << R"([{"frame": 1, "press": "Canvas/NoSuchButton"}])";
    struct Case {
        std::string arguments;
        std::string mention;
    };
    const std::vector<Case> cases{
        {"--headless --frames many", "--frames expects a number"},
        {"--headless --bogus", "unknown argument '--bogus'"},
        {"--headless --scene " + demoScene() + " --dump Nowhere", "no object at path 'Nowhere'"},
        {"--headless --scene 99", "no scene has build index 99"},
        {"--headless --scene " + demoScene() + " --input " + (folder / "input.json").string(),
         "no UI widget at path 'Canvas/NoSuchButton'"},
        {"--headless --scene " + (folder / "missing.json").string(), "cannot be opened"},
    };
    for (const Case& c : cases) {
        const RunResult run = runFistfall(c.arguments + " --data-dir " + folder.string());
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.mention), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

TEST(Runner, HelpPrintsTheUsage) {
    const RunResult run = runFistfall("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("--headless"), std::string::npos);
}

} // namespace
