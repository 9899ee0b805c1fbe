// The scene check and the missing-reference policy as a user meets them through the runner.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"

namespace {

struct RunResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the game binary through the shell and collects its exit code and both output streams. popen
// can read only one stream, so stderr goes to a file in a fresh folder and is read back
// afterwards. The shell splits the arguments at spaces, which lets callers pass several scenes in
// one string.
RunResult runFistfall(const std::string& arguments) {
    const auto folder = testing_support::freshFolder("scene-check-run");
    const std::string errFile = (folder / "stderr.txt").string();
    const std::string command = std::string(FISTFALL_BINARY) + " " + arguments + " 2>" + errFile;
    // The deleter closes the pipe if an exception leaves the function before the explicit pclose.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t n;
    // Reads until the program closes its output. Closing the pipe earlier could cut the program
    // off in the middle of a write.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        out.append(buffer.data(), n);
    }
    // Releasing first keeps the deleter from closing the same pipe twice. pclose waits for the
    // program to end, so its status is final and the stderr file is complete before it is read.
    const int status = pclose(pipe.release());
    std::stringstream err;
    // With an empty file this sets the stream's fail flag, but str() still gives an empty text.
    err << std::ifstream(errFile).rdbuf();
    return {WEXITSTATUS(status), out, err.str()};
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int countOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

const std::string kAssets = FISTFALL_ASSETS_DIR;
const std::string kBadScene = std::string(FISTFALL_TEST_DATA) + "/e2e/missing_references.json";
// Kept without severity and folder because these vary: the tests put "error: " or "warning: " and
// the data path in front, as the mode requires.
const std::vector<std::string> kBadSceneFaults{
    "missing_references.json: object 'Enemy': EnemyBasic field 'player': a required reference is unset",
    "missing_references.json: object 'Hud': KillCounter field 'kill': a required reference is unset",
    "missing_references.json: object 'Punch': PlayerAttackTrigger needs a collider on its object",
};

TEST(CheckSceneCommand, EveryBuildSceneAndEveryTemplatePassStrictly) {
    std::ifstream in(kAssets + "/scenes/build.json");
    const auto build = nlohmann::json::parse(in);
    std::string scenes;
    for (const auto& file : build["scenes"]) {
        // A null entry has no file name to pass, so it is left out here. The second run, by index,
        // does include it.
        if (!file.is_null()) {
            scenes += " " + kAssets + "/scenes/" + file.get<std::string>();
        }
    }
    // Without this an empty build list would leave the first run with no scene to check.
    ASSERT_FALSE(scenes.empty());
    const RunResult run = runFistfall("--check-scene" + scenes + " --strict");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("0 errors, 0 warnings"), std::string::npos) << run.out;

    // By index too: an index kept open for a level not built yet has nothing to check.
    std::string indices;
    // Three entries give " 0 1 2": an entry's position in the list is its build index.
    for (std::size_t i = 0; i < build["scenes"].size(); ++i) {
        // Two appends, not `" " + std::to_string(i)`: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
        indices += ' ';
        indices += std::to_string(i);
    }
    const RunResult byIndex = runFistfall("--check-scene" + indices + " --strict");
    EXPECT_EQ(byIndex.exitCode, 0) << byIndex.out << byIndex.err;
}

TEST(CheckSceneCommand, ListsEveryFaultAndFailsWhenAnyIsAnError) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::vector<std::string> lines;
    };
    std::vector<std::string> asErrors;
    std::vector<std::string> asWarnings;
    // The same faults in both severities: strict mode reports them as errors, the normal mode as
    // warnings.
    for (const auto& fault : kBadSceneFaults) {
        asErrors.push_back("error: " + std::string(FISTFALL_TEST_DATA) + "/e2e/" + fault);
        asWarnings.push_back("warning: " + std::string(FISTFALL_TEST_DATA) + "/e2e/" + fault);
    }
    std::vector<std::string> withMissingFile = asErrors;
    withMissingFile.push_back("error: " + kAssets + "/scenes/nowhere.json: cannot be opened");
    // Built on the warnings because its case runs without --strict: the unknown index is an error
    // in either mode and alone turns the exit code to 1.
    std::vector<std::string> withBadIndex = asWarnings;
    withBadIndex.push_back("error: no scene has build index 99");
    const std::vector<Case> cases{
        {kBadScene + " --strict", 1, asErrors},
        {kBadScene, 0, asWarnings},
        {kBadScene + " 0 " + kAssets + "/scenes/nowhere.json --strict", 1, withMissingFile},
        {"0 " + kBadScene + " 99", 1, withBadIndex},
    };
    for (const Case& c : cases) {
        const RunResult run = runFistfall("--check-scene " + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.out << run.err;
        for (const auto& line : c.lines) {
            EXPECT_EQ(countOf(run.out, line), 1) << "missing once: " << line << "\n" << run.out;
        }
        // Counts output lines, so an unexpected extra fault fails too: three faults and the
        // summary make 4 lines, and the cases with a fourth fault make 5. Scene 0 must add none.
        EXPECT_EQ(countOf(run.out, "\n"), static_cast<int>(c.lines.size()) + 1) << "the faults and a summary";
    }
}

TEST(CheckSceneCommand, HelpNamesTheCheckAndStrictMode) {
    const RunResult run = runFistfall("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("--check-scene FILE|INDEX..."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--strict"), std::string::npos) << run.out;
    // Exit code 2 marks a wrong command line, apart from the 1 that stands for faults found.
    // "--strict" must not be taken for a scene name.
    EXPECT_EQ(runFistfall("--check-scene --strict").exitCode, 2) << "the check needs a scene";
}

TEST(MissingReferencesInPlay, AnEnemyWithoutItsPlayerIsReportedOnceAndPlayGoesOn) {
    const auto folder = testing_support::freshFolder("missing-references-run");
    const RunResult run = runFistfall("--headless --scene " + kBadScene +
                                      " --frames 90 --dump Enemy --data-dir " + folder.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Parsing the whole of stdout also shows that the reports went to stderr: stray text around
    // the dump would make the parse throw.
    EXPECT_EQ(nlohmann::json::parse(run.out)["frame"], 90);
    EXPECT_EQ(countOf(run.err, "missing reference: object 'Enemy', EnemyBasic, frame tick"), 1) << run.err;
    EXPECT_EQ(countOf(run.err, "missing reference: object 'Hud', KillCounter, creation step"), 1) << run.err;
    // The total catches repeats over the 90 frames and reports from other places. The file name
    // "missing_references.json" in the warnings has an underscore, so it does not add to the
    // count.
    EXPECT_EQ(countOf(run.err, "missing reference"), 3) << run.err;
    for (const auto& fault : kBadSceneFaults) {
        EXPECT_EQ(countOf(run.err, "warning: " + std::string(FISTFALL_TEST_DATA) + "/e2e/" + fault), 1)
            << run.err;
    }

    // In strict mode the same faults end the run with exit code 1. They are matched here without
    // severity or path.
    const RunResult strict =
        runFistfall("--headless --strict --scene " + kBadScene + " --data-dir " + folder.string());
    EXPECT_EQ(strict.exitCode, 1);
    for (const auto& fault : kBadSceneFaults) {
        EXPECT_EQ(countOf(strict.err, fault), 1) << strict.err;
    }
}

// A walker and a jumper hand over to the melee enemy on their own object: a scene that
// leaves it out fails the strict check, and in play the hand-over is skipped and reported once.
TEST(MissingReferencesInPlay, AnApproachWithoutItsMeleeEnemyFailsStrictlyAndNeverCrashes) {
    const std::string data = std::string(FISTFALL_TEST_DATA) + "/e2e/";
    const std::string scene = data + "lone_approaches.json";
    const std::vector<std::string> faults{
        "lone_approaches.json: object 'Walker': EnemyWalkingToTarget needs the behaviour EnemyBasic on its "
        "object",
        "lone_approaches.json: object 'Jumper': EnemyJumpToTarget needs the behaviour EnemyBasic on its "
        "object",
    };
    for (const bool strict : {true, false}) {
        const RunResult check = runFistfall("--check-scene " + scene + (strict ? " --strict" : ""));
        EXPECT_EQ(check.exitCode, strict ? 1 : 0) << check.out << check.err;
        for (const auto& fault : faults) {
            EXPECT_EQ(countOf(check.out, (strict ? "error: " : "warning: ") + data + fault), 1) << check.out;
        }
    }

    // Past the walker's arrival (0.5 s) and the jumper's landing (about 1.1 s).
    const auto folder = testing_support::freshFolder("lone-approaches-run");
    const RunResult run = runFistfall("--headless --scene " + scene +
                                      " --frames 180 --dump Walker,Jumper --data-dir " + folder.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A copy, not a reference: the parsed document is a temporary that is gone after this
    // statement.
    const auto objects = nlohmann::json::parse(run.out)["objects"];
    // The end positions show that a skipped hand-over does not cut the movement short.
    EXPECT_NEAR(objects["Walker"]["position"][0].get<float>(), -1.0f, 0.1f) << "it walked all the way";
    EXPECT_TRUE(objects["Walker"]["behaviours"]["EnemyWalkingToTarget"]["isPlayerOnSight"].get<bool>());
    EXPECT_NEAR(objects["Jumper"]["position"][0].get<float>(), 3.0f, 0.2f) << "it leapt all the way";
    EXPECT_EQ(countOf(run.err, "missing reference: object 'Walker', EnemyWalkingToTarget, frame tick"), 1)
        << run.err;
    EXPECT_EQ(countOf(run.err, "missing reference: object 'Jumper', EnemyJumpToTarget, timed sequence"), 1)
        << run.err;
    // One report for each object and no more, however many frames follow the failed hand-over.
    EXPECT_EQ(countOf(run.err, "missing reference"), 2) << run.err;
}

TEST(ButtonPresses, APunchInTheArenaFirstFrameFindsThePlayerSetUp) {
    const auto folder = testing_support::freshFolder("first-frame-press");
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // the game opens it.
    std::ofstream(folder / "input.json") << R"([{"frame": 1, "press": "Canvas/PunchButton"}])";
    const RunResult run = runFistfall("--headless --scene " + kAssets +
                                      "/scenes/training.json --frames 2 --dump Player --data-dir " +
                                      folder.string() + " --input " + (folder / "input.json").string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dump = nlohmann::json::parse(run.out);
    const auto& player = dump["objects"]["Player"];
    // Two frames have run after a single press, so a value of 1 here and for "fired" shows that
    // the press was neither lost nor handled twice.
    EXPECT_EQ(player["behaviours"]["PlayerController"]["attackCombo"], 1);
    EXPECT_EQ(player["animator"]["Attack1"]["fired"], 1);
    EXPECT_EQ(dump["statics"]["PlayerController.isAttacking"], true);
    EXPECT_EQ(run.err.find("missing reference"), std::string::npos) << run.err;
}

} // namespace
