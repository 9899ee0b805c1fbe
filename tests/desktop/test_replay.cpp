// Recorded runs: the window steps at the runner's fixed step and records each run,
// so the recording played headless reaches the state the window reached, byte for
// byte. The window runs need a display (CI runs them under xvfb-run); skipped without.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Replay.h"
#include "app/Runner.h"
#include "platform/desktop/StepClock.h"

namespace {

namespace fs = std::filesystem;

// Most of these tests start the built game as a child process, in a window or headless, and
// compare what it prints as its final state; equal text means equal runs. A window run leaves a
// recording in its data folder, which is then handed to further runs as a replay or as an input
// script. Each test works in its own temporary folder, removed afterwards. The tests of the
// recorder's files call it directly, and the step clock is tested alone, so neither needs a
// display.
struct GameRun {
    int status;
    std::string out; // standard output only: the final state
    std::string err;
};

// A file that cannot be opened reads as empty text, so a caller sees a failed comparison or parse
// and not an error from here.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Replay : public ::testing::Test {
  protected:
    fs::path folder;
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        folder =
            fs::temp_directory_path() / ("fistfall-replay-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process with the same id may have left a folder behind, and old replays in it would
        // upset the counts.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static bool haveDisplay() {
        const char* display = std::getenv("DISPLAY");
        return display && *display;
    }
    // The command runs through the shell, with standard error sent to a file because the pipe
    // carries only standard output. The status is the one pclose gives, 0 only for a normal exit
    // with code 0, and stays -1 if the command could not be started.
    GameRun game(const std::string& arguments) const {
        const fs::path err = folder / "stderr.txt";
        // In sanitizer builds the system's GL driver leaves allocations behind at exit.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(FISTFALL_BINARY) + " " +
                                    arguments + " 2>" + err.string();
        GameRun run{-1, {}, {}};
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return run;
        }
        char buffer[4096];
        std::size_t got = 0;
        // The pipe is read to its end before pclose, which closes it and waits for the game. The
        // buffer has no closing zero, so the count goes with it.
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.out.append(buffer, got);
        }
        run.status = ::pclose(pipe);
        // Read only after the game has ended, when all its messages are in the file.
        run.err = readText(err);
        return run;
    }
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path path = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before a game is started to read it.
        std::ofstream(path) << text;
        return path;
    }
    // A missing folder means no replays. The order of a directory listing is not defined, so the
    // paths are sorted; their names sort in the order they were written.
    std::vector<fs::path> replaysIn(const fs::path& data) const {
        std::vector<fs::path> found;
        if (fs::exists(data / "replays")) {
            for (const auto& entry : fs::directory_iterator(data / "replays")) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string window(const std::string& arguments) const { return "--size 640x360 " + arguments; }
};

// Keys, a tap and the stick, as a player's hands would give them.
const char* const kPlay = R"([
  {"frame": 10, "keyDown": "right"}, {"frame": 50, "key": "j"}, {"frame": 80, "keyUp": "right"},
  {"frame": 90, "key": "j"}, {"frame": 110, "joystick": [-40, 10]}, {"frame": 150, "release": "joystick"},
  {"frame": 160, "key": "k"}])";

// The scripted window run sets the state to reach. Its recording must reach it as a headless
// replay, as a plain input script and as a replay in the window, and the original script must
// reach it headless.
TEST_F(Replay, AScriptedWindowRunPlaysBackHeadlessAndInTheWindowToTheSameState) {
    if (!haveDisplay()) {
        GTEST_SKIP() << "no display: run under xvfb-run -a";
    }
    const fs::path script = write("play.json", kPlay);
    const fs::path data = folder / "data";
    const GameRun played =
        game(window("--scene 3 --frames 200 --input " + script.string() + " --data-dir " + data.string()));
    ASSERT_EQ(played.status, 0) << played.err;
    ASSERT_FALSE(played.out.empty());

    const std::vector<fs::path> kept = replaysIn(data);
    ASSERT_EQ(kept.size(), 1u);
    const nlohmann::json file = nlohmann::json::parse(readText(kept[0]));
    EXPECT_EQ(file["header"]["scene"], "3");
    // No seed was given on the command line, so this is the default one. It must be in the header
    // for a replay to start from the same random numbers.
    EXPECT_EQ(file["header"]["seed"], 1);
    EXPECT_DOUBLE_EQ(file["header"]["frameTime"].get<double>(), 1.0 / 60.0);
    EXPECT_EQ(file["header"]["frames"], 200);
    EXPECT_EQ(file["header"]["version"], fistfall::buildVersion());
    ASSERT_FALSE(file["events"].empty());

    // Scene and number of frames are not passed, as the replay takes them from its header.
    const GameRun replayed = game("--headless --replay " + kept[0].string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out) << "the headless replay left the window's path";
    // The recording is an input script like any other.
    const GameRun asInput = game("--headless --scene 3 --frames 200 --input " + kept[0].string() +
                                 " --data-dir " + (folder / "h1").string());
    EXPECT_EQ(asInput.out, played.out);
    const GameRun scripted = game("--headless --scene 3 --frames 200 --input " + script.string() +
                                  " --data-dir " + (folder / "h2").string());
    // This run leaves the recording out, so a failure here but not above points to the stepping or
    // the input and not to the recorder.
    EXPECT_EQ(scripted.out, played.out) << "the window and the runner took the script differently";
    const GameRun idle = game("--headless --scene 3 --frames 200 --data-dir " + (folder / "h3").string());
    EXPECT_NE(idle.out, played.out) << "the play changed nothing: the test shows nothing";

    const GameRun watched = game(window("--replay " + kept[0].string()));
    ASSERT_EQ(watched.status, 0) << watched.err;
    EXPECT_EQ(watched.out, played.out) << "the window's replay left the run's path";
    EXPECT_EQ(replaysIn(data).size(), 1u) << "a replay is not recorded again";
}

// The recording holds what the bot pressed, so the replay runs without --autoplay and must still
// end in the same state.
TEST_F(Replay, ARecordedBotRunOfLevelThreePlaysBackToTheSameState) {
    if (!haveDisplay()) {
        GTEST_SKIP() << "no display: run under xvfb-run -a";
    }
    const fs::path data = folder / "data";
    const GameRun played = game(window("--scene 3 --frames 420 --autoplay --data-dir " + data.string()));
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<fs::path> kept = replaysIn(data);
    ASSERT_EQ(kept.size(), 1u);
    const GameRun replayed = game("--headless --replay " + kept[0].string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out);
    // Not compared with a headless bot run: a window that loses focus (another test's
    // window opening on the same display) pauses, as a phone game does, and the
    // recording holds that press too.
    const GameRun idle = game("--headless --scene 3 --frames 420 --data-dir " + (folder / "i").string());
    EXPECT_NE(idle.out, played.out);
}

TEST_F(Replay, SaveReplayInThePauseMenuWritesTheRunSoFarBesideTheSave) {
    if (!haveDisplay()) {
        GTEST_SKIP() << "no display: run under xvfb-run -a";
    }
    const fs::path script = write("pause.json", R"([
      {"frame": 5, "keyDown": "right"}, {"frame": 30, "keyUp": "right"},
      {"frame": 40, "press": "PauseMenu/PauseButton"},
      {"frame": 45, "press": "PauseMenu/PausePanel/SaveReplayButton"}])");
    const fs::path data = folder / "data";
    const GameRun played =
        game(window("--scene 3 --frames 80 --input " + script.string() + " --data-dir " + data.string()));
    ASSERT_EQ(played.status, 0) << played.err;
    std::vector<fs::path> saved;
    // The search is in the data folder itself, not in its replays folder, where finished runs are
    // kept.
    for (const auto& entry : fs::directory_iterator(data)) {
        // rfind from position 0 can match only at the start, which makes this a test for the
        // prefix.
        if (entry.path().filename().string().rfind("replay-level3-", 0) == 0) {
            saved.push_back(entry.path());
        }
    }
    ASSERT_EQ(saved.size(), 1u) << played.err;
    const nlohmann::json file = nlohmann::json::parse(readText(saved[0]));
    const int frames = file["header"]["frames"].get<int>();
    // The save button is pressed at frame 45, so the recording must reach at least that far. The
    // run goes on to frame 80, which it must not include.
    EXPECT_GE(frames, 45);
    EXPECT_LT(frames, 80) << "the saved replay is the run so far, not the whole run";
    const GameRun replayed = game("--headless --replay " + saved[0].string());
    // The script is run for exactly as many frames as the header states, so both runs stop at the
    // same moment and their states can be compared.
    const GameRun scripted = game("--headless --scene 3 --frames " + std::to_string(frames) + " --input " +
                                  script.string() + " --data-dir " + (folder / "h").string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, scripted.out);
}

TEST_F(Replay, OnlyRunsThatPlayedALevelAreKept) {
    if (!haveDisplay()) {
        GTEST_SKIP() << "no display: run under xvfb-run -a";
    }
    const fs::path data = folder / "data";
    const GameRun menu = game(window("--scene 0 --frames 30 --data-dir " + data.string()));
    // Checked first, since a game that failed to start would leave no replays either.
    ASSERT_EQ(menu.status, 0) << menu.err;
    EXPECT_TRUE(replaysIn(data).empty());
}

TEST_F(Replay, AReplayOfAnotherBuildIsRefusedNamingBothVersions) {
    const std::string header = R"({"scene": "3", "seed": 1, "frameTime": 0.016666666666666666, "frames": 30,
                                   "version": "0123456789ab", "save": ""})";
    // The header carries a full set of fields, so the refusal has to come from the version and not
    // from something left out.
    const fs::path file = write("old.json", R"({"header": )" + header + R"(, "events": []})");
    const GameRun refused = game("--headless --replay " + file.string());
    EXPECT_NE(refused.status, 0);
    // A refused replay must print no state, which a script could take for a result.
    EXPECT_TRUE(refused.out.empty());
    EXPECT_NE(refused.err.find("0123456789ab"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(fistfall::buildVersion()), std::string::npos) << refused.err;

    // A bare list of events is a valid input script, but without a header it says nothing about
    // scene, seed or build.
    const fs::path plain = write("plain.json", R"([{"frame": 1, "key": "j"}])");
    const GameRun noHeader = game("--headless --replay " + plain.string());
    EXPECT_NE(noHeader.status, 0);
    EXPECT_NE(noHeader.err.find("not a replay"), std::string::npos) << noHeader.err;
}

// The recorder gets the text of the save at the start of the run, and keep writes the file and
// returns its path. applyReplay then changes the options in place: scene, seed and input come from
// the file, and the data folder is replaced by one that holds the recorded save.
TEST_F(Replay, TheSaveTheRunBeganWithPlaysAlongAndThePlayersSaveIsUntouched) {
    fistfall::RunOptions options;
    options.scene = "3";
    options.seed = 7;
    fistfall::ReplayRecorder recorder(options, "{\"unlocked\": 3}\n");
    const std::string path = recorder.keep(folder.string());
    fistfall::RunOptions replay;
    replay.replay = path;
    replay.dataDir = folder.string();
    fistfall::applyReplay(replay);
    EXPECT_EQ(replay.scene, "3");
    EXPECT_EQ(replay.seed, 7u);
    EXPECT_EQ(replay.inputScript, path);
    EXPECT_TRUE(replay.framesGiven);
    // Fatal, because the search below and the removal at the end must work on the replay's own
    // folder and not on the player's.
    ASSERT_NE(replay.dataDir, folder.string());
    bool found = false;
    // The save is found by its content, so the test does not depend on its file name.
    for (const auto& entry : fs::directory_iterator(replay.dataDir)) {
        found = found || readText(entry.path()) == "{\"unlocked\": 3}\n";
    }
    EXPECT_TRUE(found) << "the recorded save is not in the replay's folder";
    // applyReplay picked this folder, so the test removes it here and does not leave it to
    // TearDown.
    fs::remove_all(replay.dataDir);
}

TEST_F(Replay, TheFolderKeepsTheNewestFive) {
    fistfall::RunOptions options;
    std::vector<std::string> written;
    for (int i = 0; i < 7; ++i) {
        written.push_back(fistfall::ReplayRecorder(options, "").keep(folder.string()));
    }
    const std::vector<fs::path> kept = replaysIn(folder);
    ASSERT_EQ(kept.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Of seven files the first two are gone, so the oldest one left is number 2. This also
        // needs names that sort in writing order when runs are kept in quick succession.
        EXPECT_EQ(kept[i].string(), written[i + 2]);
    }
}

// The steps follow the time that has passed, with the remainder carried over: at 120 Hz each frame
// is half a step, giving 0, 1, 0, 1. In the jittering case the four frames add up to 0.9 ms less
// than four steps, where a bare sum would give 0 for the last, but the clock must give 1. The
// stall of one second is worth 60 steps; it gives only kMostSteps, and the rest is dropped, since
// the next frames give 1 each.
TEST(StepClock, StepsOncePerFrameAtTheStepAndCatchesUpWithinItsCap) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        std::vector<int> steps;
    };
    const double step = 1.0 / 60.0;
    const std::vector<Case> cases = {
        {"60 Hz with a jittering timer",
         {step + 0.0015, step - 0.0015, step + 0.001, step - 0.0019},
         {1, 1, 1, 1}},
        {"30 Hz", {2 * step, 2 * step}, {2, 2}},
        {"120 Hz", {step / 2, step / 2, step / 2, step / 2}, {0, 1, 0, 1}},
        {"a stall, then 60 Hz again", {1.0, step, step}, {platform::desktop::StepClock::kMostSteps, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock for each case, so that no remainder is carried from the one before.
        platform::desktop::StepClock clock(step);
        std::vector<int> got;
        for (const double frame : c.frames) {
            got.push_back(clock.stepsFor(frame));
        }
        EXPECT_EQ(got, c.steps);
    }
}

} // namespace
#endif
