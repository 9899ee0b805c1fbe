/*
 * Helpers for the desktop tests, in two groups. One runs the game's binary as a child process
 * through the shell, collects its exit status and printed text, and builds on that to have the
 * game draw a test scene into a PNG that is read back. The other works inside the test process: it
 * writes out a scene whose buttons are bound to Probe, steps a world by a fixed amount, and opens
 * windows for drawing offscreen. Presses that reach a button end up in Probe::calls, which belongs
 * to the whole process rather than to one scene.
 */
#if FISTFALL_HAS_DESKTOP
#include "DesktopTestSupport.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/Registry.h"

namespace desktop_test {

// Nothing in the helpers empties this list, so entries from an earlier scene in the same process
// stay until a test clears them.
std::vector<std::string> Probe::calls;

// Hands on whatever open() returns, so the caller has to test the pointer before drawing with it.
std::unique_ptr<platform::desktop::GlWindow> openHiddenWindow(int width, int height, std::string& error) {
    platform::desktop::GlWindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.resizable = false;
    options.multisample = false;
    options.needsScreen = false;
    return platform::desktop::GlWindow::open(options, error);
}

// The command is a shell line, so `arguments` must already be quoted as the shell needs.
// `environment` is pasted directly in front of the binary's path and has to end in a space: "env
// -u DISPLAY " gives "ASAN_OPTIONS=... env -u DISPLAY <binary> <arguments> 2>&1".
GameRun runGame(const std::string& arguments, const std::string& environment) {
    // In sanitizer builds the system's GL driver and D-Bus leave allocations behind at
    // exit (in libraries already unloaded, so no suppression can name them).
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + environment + std::string(FISTFALL_BINARY) +
                                " " + arguments + " 2>&1";
    // The -1 survives only if the pipe cannot be opened, so that case cannot be taken for a run
    // that ended with 0.
    GameRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 512> buffer{};
    // Each call takes at most 511 characters, so a longer line arrives in pieces and is joined
    // again here. Reading to the end before pclose() also keeps a talkative game from blocking on
    // a full pipe.
    while (std::fgets(buffer.data(), buffer.size(), pipe)) {
        run.output += buffer.data();
    }
    // Waits for the command to end and gives a wait status, not the bare exit code: on Linux an
    // exit code of 1 arrives as 256. Comparing with 0 works directly, other codes need
    // WEXITSTATUS.
    run.status = ::pclose(pipe);
    return run;
}

SceneShot shootTestScene(const std::string& sceneFile) {
    namespace fs = std::filesystem;
    // The process id keeps tests running side by side out of each other's folder, which is removed
    // as a whole at the end.
    const fs::path folder = fs::temp_directory_path() / ("fistfall-shot-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "shot.png").string();
    const GameRun run = runGame("--screenshot " + file + " --scene " + std::string(FISTFALL_TEST_DATA) +
                                "/desktop/" + sceneFile + " --frames 1 --size 1280x720");
    SceneShot shot;
    if (run.status != 0) {
        // `failure` is never left empty after a failed run, so an empty one can be read as
        // success.
        shot.failure = run.output.empty() ? "the game failed" : run.output;
    } else {
        // The picture has to be in memory before the folder is removed below.
        shot.image = png_test::readFile(file);
    }
    fs::remove_all(folder);
    return shot;
}

namespace {
using platform::operation;
// Ties the type and operation names that kScene uses to Probe's methods. The strings must match
// the scene's text exactly, so a rename has to be made in both places.
const platform::BehaviourType<Probe> probeType{
    "DesktopProbe",
    {},
    {operation("AttackUnarmed", &Probe::AttackUnarmed), operation("StartBlocking", &Probe::StartBlocking),
     operation("StopBlocking", &Probe::StopBlocking), operation("AttackRange", &Probe::AttackRange),
     operation("ChangeToPistol", &Probe::ChangeToPistol), operation("Interact", &Probe::Interact),
     operation("Pause", &Probe::Pause), operation("Resume", &Probe::Resume),
     operation("MoveScene", &Probe::MoveScene)}};

// The buttons sit as offsets from a 1280x720 canvas centred on (640, 360): PunchButton at (500,
// -200) is at (1140, 160). Cover shares CoveredSwap's centre, comes after it and is larger,
// 300x100 against 100x60, so it hides the whole button. LeaveButton lists two operations, the
// second recorded as "MoveScene 0".
const char* kScene = R"({
  "name": "DesktopProbe",
  "objects": [
    {"name": "Probe", "behaviours": [{"type": "DesktopProbe"}]},
    {"name": "Camera", "position": [0, 2, -6], "camera": {}},
    {
      "name": "Canvas", "position": [640, 360, 0], "ui": {"type": "canvas", "size": [1280, 720]},
      "children": [
        {"name": "Base", "position": [-480, -200, 0],
         "ui": {"type": "image", "size": [160, 160], "anchor": [0, 0], "raycastTarget": false}},
        {"name": "Knob", "position": [-480, -200, 0], "ui": {"type": "image", "size": [80, 80], "anchor": [0, 0]},
         "behaviours": [{"type": "Joystick", "fields": {"MovementRange": 50}}]},
        {"name": "PunchButton", "position": [500, -200, 0],
         "ui": {"type": "button", "size": [120, 120], "anchor": [1, 0],
                "onDown": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "AttackUnarmed"}]}},
        {"name": "BlockButton", "position": [340, -220, 0],
         "ui": {"type": "button", "size": [100, 100], "anchor": [1, 0],
                "onDown": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "StartBlocking"}],
                "onUp": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "StopBlocking"}]}},
        {"name": "PauseButton", "position": [580, 300, 0],
         "ui": {"type": "button", "size": [80, 80], "anchor": [1, 1],
                "onClick": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "Pause"}]}},
        {"name": "HiddenFire", "active": false, "position": [0, 100, 0],
         "ui": {"type": "button", "size": [100, 100],
                "onClick": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "AttackRange"}]}},
        {"name": "CoveredSwap", "position": [0, -300, 0],
         "ui": {"type": "button", "size": [100, 60], "anchor": [0.5, 0],
                "onClick": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "ChangeToPistol"}]}},
        {"name": "Cover", "position": [0, -300, 0], "ui": {"type": "image", "size": [300, 100], "anchor": [0.5, 0]}},
        {
          "name": "Menu", "ui": {"type": "canvas", "size": [1280, 720], "enabled": false},
          "children": [
            {"name": "MenuInteract", "position": [0, 0, 0],
             "ui": {"type": "button", "size": [200, 80],
                    "onClick": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "Interact"}]}},
            {"name": "LeaveButton", "position": [0, -100, 0],
             "ui": {"type": "button", "size": [200, 80],
                    "onClick": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "Resume"},
                                {"object": "Probe", "behaviour": "DesktopProbe", "operation": "MoveScene",
                                 "argument": 0}]}},
            {"name": "ResumeButton", "position": [0, 200, 0],
             "ui": {"type": "button", "size": [200, 80],
                    "onClick": [{"object": "Probe", "behaviour": "DesktopProbe", "operation": "Resume"}]}}
          ]
        }
      ]
    }
  ]
})";
} // namespace

std::string probeScenePath() {
    // One file per process: ctest may run these tests side by side.
    const auto path = std::filesystem::temp_directory_path() /
                      ("fistfall-desktop-probe-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is closed at the end of this statement, so the text is fully written
    // before the path is handed out.
    std::ofstream(path) << kScene;
    return path.string();
}

std::string demoScenePath() {
    return std::string(FISTFALL_ASSETS_DIR) + "/scenes/demo.json";
}

// A fixed step instead of the real clock: sixty calls move the world on by one second however slow
// the machine is.
void runFrame(platform::World& world) {
    world.runFrame(1.0 / 60.0);
}

} // namespace desktop_test
#endif
