// The headless runner as a user runs it: a scene, an input script, a JSON dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"

namespace {

struct RunResult {
    int exitCode;
    std::string output;
};

// Runs the game through the shell and waits for it to end. Error output is merged into the result,
// so a test can look for messages there. The arguments are split by the shell, so paths in them
// must not contain spaces.
RunResult runFistfall(const std::string& arguments) {
    const std::string command = std::string(FISTFALL_BINARY) + " " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        output.append(buffer.data(), n);
    }
    // release() gives up ownership before the close; otherwise the unique_ptr would close the same
    // pipe a second time. The status is in the form wait() uses, so WEXITSTATUS has to extract the
    // exit code.
    const int status = pclose(pipe.release());
    return {WEXITSTATUS(status), output};
}

std::string demoScene() {
    return std::string(FISTFALL_ASSETS_DIR) + "/scenes/demo.json";
}

std::string trainingScene() {
    return std::string(FISTFALL_ASSETS_DIR) + "/scenes/training.json";
}

// Covers both ways into a run, the input script and the save file. The drag (30, 40) is 50 long,
// so the axes must read 30/50 = 0.6 and 40/50 = 0.8.
TEST(Runner, JoystickDragShowsInTheAxesAndSavedProgressInTheStatics) {
    const auto folder = testing_support::freshFolder("runner");
    // The save must exist before the game starts. The stream is a temporary, so the file is
    // flushed and closed at the end of the statement. Binary mode keeps the "\r\n" as written on
    // every platform.
    std::ofstream(folder / "Tallybook.txt", std::ios::binary)
        << "level1clear : True : System.Boolean ; killcount : 57 : System.Int32\r\n";
    // Frame 1: the stick has not recorded its rest position before the first touch.
    std::ofstream(folder / "input.json") << R"([{"frame": 1, "joystick": [30, 40]}])";
    const RunResult run =
        runFistfall("--headless --scene " + demoScene() + " --frames 5 --data-dir " + folder.string() +
                    " --input " + (folder / "input.json").string() + " --dump Canvas/Joystick");
    // Stops here on failure, since the output would then be an error text that the parse below
    // cannot read.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto dump = nlohmann::json::parse(run.output);
    EXPECT_EQ(dump["axes"]["Horizontal"], 0.6);
    EXPECT_EQ(dump["axes"]["Vertical"], 0.8);
    EXPECT_EQ(dump["statics"]["GameControl.isLevel1Clear"], true);
    EXPECT_EQ(dump["statics"]["GameControl.killCount"], 57);
    EXPECT_EQ(dump["statics"]["Joystick.isWalking"], true);
    EXPECT_EQ(dump["frame"], 5);
    // Naming a path with --dump narrows the objects to that one.
    EXPECT_EQ(dump["objects"].size(), 1u);
}

// Both runs get the same seed, script and data folder. The second therefore starts with whatever
// the first left in that folder, and must still match it.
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
    // Compares the raw text, so the order of the fields and the way numbers are written count as
    // well.
    EXPECT_EQ(first.output, second.output);
    const auto dump = nlohmann::json::parse(first.output);
    // Guards against two dumps that agree only because nothing moved: by frame 90 the crate must
    // have dropped below a height of 1.
    EXPECT_LT(dump["objects"]["Crate"]["position"][1].get<double>(), 1.0) << "the crate fell onto the floor";
}

// Each row must end with a non-zero exit code and mention its cause. The scripts fail at different
// points: input.json is well formed but names a button the scene lacks, while the other two hold
// an event with a bad field.
TEST(Runner, BadArgumentsAndUnknownPathsFailWithAClearMessage) {
    const auto folder = testing_support::freshFolder("runner-errors");
    std::ofstream(folder / "input.json") << R"([{"frame": 1, "press": "Canvas/NoSuchButton"}])";
    std::ofstream(folder / "short-at.json") << R"([{"frame": 2, "pointer": {"id": 1, "at": [1]}}])";
    // The first event is good, so the error has to name event 1 and frame 4 rather than simply the
    // first entry.
    std::ofstream(folder / "unknown-key.json")
        << R"([{"frame": 3, "key": "j"}, {"frame": 4, "key": "jump"}])";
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
        {"--headless --scene " + demoScene() + " --input " + (folder / "short-at.json").string(),
         "event 0 (frame 2): \"pointer\".\"at\" expects [x, y]"},
        {"--headless --scene " + demoScene() + " --input " + (folder / "unknown-key.json").string(),
         "event 1 (frame 4): \"key\" 'jump' is not a key of the controls"},
    };
    for (const Case& c : cases) {
        // Every run gets the test's own data folder, including those expected to stop at their
        // arguments.
        const RunResult run = runFistfall(c.arguments + " --data-dir " + folder.string());
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        // The message may stand anywhere in the output, so text around it does not matter.
        EXPECT_NE(run.output.find(c.mention), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

// The dump of a headless run of `scene` for `frames` frames under `script`.
nlohmann::json runScript(const std::string& name, const std::string& scene, const std::string& script,
                         int frames, const std::string& dump) {
    // Case names are written for people and contain spaces, even an apostrophe, which the shell
    // would take as separators or an open quote. Everything but letters and digits becomes a dash:
    // "j punches" gives the folder "runner-j-punches".
    std::string folderName = "runner-" + name;
    std::replace_if(
        folderName.begin(), folderName.end(), [](char c) { return !std::isalnum(c); }, '-');
    const auto folder = testing_support::freshFolder(folderName);
    std::ofstream(folder / "input.json") << script;
    const RunResult run =
        runFistfall("--headless --scene " + scene + " --frames " + std::to_string(frames) + " --data-dir " +
                    folder.string() + " --input " + (folder / "input.json").string() + " --dump " + dump);
    // ASSERT_EQ cannot be used here, because it returns without a value and this function returns
    // one. A failed run is recorded and the function goes on.
    EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.output;
    // With exceptions off, output that is not JSON comes back as a discarded value, which the
    // caller has to test for before reading fields.
    return nlohmann::json::parse(run.output, nullptr, false);
}

// Each row plays its keys in a run of its own and checks the state after the last frame, so the
// frame count decides which moment is seen. "key" is a tap, while "keyDown" holds until a "keyUp".
TEST(Runner, KeysPlayTheControlsThroughTheWindowsPath) {
    using Json = nlohmann::json;
    struct Case {
        const char* name;
        std::string scene;
        const char* script;
        int frames;
        std::function<void(const Json& dump)> check;
    };
    const std::vector<Case> cases{
        {"j punches", trainingScene(), R"([{"frame": 5, "key": "j"}])", 12,
         [](const Json& d) {
             EXPECT_EQ(d["objects"]["Player"]["animator"]["Attack1"]["fired"], 1);
             EXPECT_EQ(d["statics"]["PlayerController.isAttacking"], true);
         }},
        {"space jumps", trainingScene(), R"([{"frame": 5, "key": "space"}])", 12,
         [](const Json& d) { EXPECT_GT(d["objects"]["Player"]["position"][1].get<float>(), 0.3f); }},
        {"2 takes the pistol", trainingScene(), R"([{"frame": 5, "key": "2"}])", 8,
         [](const Json& d) { EXPECT_EQ(d["statics"]["GameControl.isPistol"], true); }},
        {"k held blocks", trainingScene(), R"([{"frame": 5, "keyDown": "k"}])", 10,
         [](const Json& d) { EXPECT_EQ(d["statics"]["PlayerController.isBlocking"], true); }},
        {"k let go stops blocking", trainingScene(),
         R"([{"frame": 5, "keyDown": "k"}, {"frame": 7, "keyUp": "k"}])", 10,
         [](const Json& d) { EXPECT_EQ(d["statics"]["PlayerController.isBlocking"], false); }},
        {"left held drags the stick", trainingScene(), R"([{"frame": 5, "keyDown": "left"}])", 30,
         [](const Json& d) {
             // A held key counts as a full drag, so the axis reads -1.0 and the player has walked
             // clearly to the left by frame 30.
             EXPECT_EQ(d["axes"]["Horizontal"], -1.0);
             EXPECT_LT(d["objects"]["Player"]["position"][0].get<float>(), -0.3f);
         }},
        {"left tapped lets go after its frame", trainingScene(), R"([{"frame": 5, "key": "left"}])", 30,
         [](const Json& d) {
             // The stick is back at rest by the last frame, yet the player must stand slightly
             // left of the start. This shows that the tap was felt before it was let go.
             EXPECT_EQ(d["axes"]["Horizontal"], 0.0);
             EXPECT_LT(d["objects"]["Player"]["position"][0].get<float>(), 0.0f);
         }},
        {"escape pauses", trainingScene(), R"([{"frame": 3, "key": "escape"}])", 4,
         [](const Json& d) { EXPECT_EQ(d["timeScale"], 0.0); }},
        {"escape in the pause menu resumes", trainingScene(),
         R"([{"frame": 3, "key": "escape"}, {"frame": 6, "key": "escape"}])", 8,
         [](const Json& d) { EXPECT_EQ(d["timeScale"], 1.0); }},
        {"f11 is the window's and does nothing here", trainingScene(), R"([{"frame": 3, "key": "f11"}])", 4,
         [](const Json& d) { EXPECT_EQ(d["timeScale"], 1.0); }},
    };
    for (const Case& c : cases) {
        const Json d = runScript(c.name, c.scene, c.script, c.frames, "Player");
        // Reading fields from a discarded value is not possible, so the test ends here instead of
        // calling the check.
        ASSERT_FALSE(d.is_discarded()) << c.name;
        // The checks are shared lambdas without a name of their own; the trace adds the case name
        // to any failure inside them.
        SCOPED_TRACE(c.name);
        c.check(d);
    }
}

// Plays the same script twice, once ending a frame before the events and once in their frame. The
// values must be untouched after frame 2 and changed after frame 3, and both events of that frame
// must take effect.
TEST(Runner, SetChangesAClassWideValueInItsFrame) {
    const char* script = R"([{"frame": 3, "set": {"name": "BossLevel2.isFlying", "value": true}},
                             {"frame": 3, "set": {"name": "GameControl.killCount", "value": 41}}])";
    const auto before = runScript("set-before", demoScene(), script, 2, "Crate");
    const auto after = runScript("set-after", demoScene(), script, 3, "Crate");
    EXPECT_EQ(before["statics"]["BossLevel2.isFlying"], false);
    EXPECT_EQ(before["statics"]["GameControl.killCount"], 0);
    EXPECT_EQ(after["statics"]["BossLevel2.isFlying"], true);
    EXPECT_EQ(after["statics"]["GameControl.killCount"], 41);
}

TEST(Runner, TraceWritesEveryFramesStateSoATimingReadsFromOneRun) {
    using Json = nlohmann::json;
    const auto folder = testing_support::freshFolder("runner-trace");
    // The later event is listed first on purpose for this test's timings: each must still happen
    // in the frame it names, 5 and 3.
    std::ofstream(folder / "input.json") << R"([{"frame": 5, "press": "Canvas/PunchButton"},
              {"frame": 3, "set": {"name": "BossLevel2.isFlying", "value": true}}])";
    const RunResult run = runFistfall("--headless --scene " + trainingScene() + " --frames 12 --data-dir " +
                                      folder.string() + " --input " + (folder / "input.json").string() +
                                      " --dump Player --trace " + (folder / "trace.jsonl").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(folder / "trace.jsonl");
    std::vector<Json> frames;
    // The trace holds one complete JSON value per line, so each line is parsed by itself.
    for (std::string line; std::getline(in, line);) {
        frames.push_back(Json::parse(line));
    }
    ASSERT_EQ(frames.size(), 12u);
    // Frames count from 1, so 0 can stand for "not seen yet" in both variables.
    int firstFlying = 0;
    int firstPunch = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Json& f = frames[i];
        EXPECT_EQ(f["frame"], i + 1);
        EXPECT_EQ(f["objects"].size(), 1u) << "the objects of --dump";
        if (!firstFlying && f["statics"]["BossLevel2.isFlying"] == true) {
            firstFlying = f["frame"];
        }
        const Json& animator = f["objects"]["Player"]["animator"];
        // The trigger may be missing from the animator's state, and looking up an absent key in a
        // const Json is undefined, so contains() has to come first.
        if (!firstPunch && animator.contains("Attack1") && animator["Attack1"]["fired"] == 1) {
            firstPunch = f["frame"];
            EXPECT_EQ(animator["Attack1"]["frame"], firstPunch) << "a trigger shows in the frame it fires";
        }
    }
    EXPECT_EQ(firstFlying, 3);
    EXPECT_EQ(firstPunch, 5) << "a press is handled in the frame it names";
    const Json last = Json::parse(run.output);
    EXPECT_EQ(last["frame"], frames.back()["frame"]);
    // The last trace line and the final dump describe the same moment, so nothing may move between
    // writing the two.
    EXPECT_EQ(last["objects"]["Player"]["position"], frames.back()["objects"]["Player"]["position"]);

    // The parent folders of this path do not exist, so the trace file cannot be created. The run
    // must report that and fail rather than play on without a trace.
    const RunResult unwritable =
        runFistfall("--headless --scene " + trainingScene() + " --trace " +
                    (folder / "no/such/dir").string() + " --data-dir " + folder.string());
    EXPECT_NE(unwritable.exitCode, 0);
    EXPECT_NE(unwritable.output.find("cannot be written (--trace)"), std::string::npos) << unwritable.output;
}

// Asking for help is not an error: the exit code is 0, unlike that of an unknown argument.
TEST(Runner, HelpPrintsTheUsage) {
    const RunResult run = runFistfall("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("--headless"), std::string::npos);
}

} // namespace
