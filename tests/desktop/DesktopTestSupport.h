#pragma once
// A small scene for the front end's input tests: a stick, buttons bound to the
// operations the keys look for, and buttons that are hidden, covered or under
// a disabled canvas. The operations land on a probe that records them.
#include <memory>
#include <string>
#include <vector>

#include "PngReader.h"
#include "platform/Behaviour.h"
#include "platform/World.h"
#include "platform/desktop/GlWindow.h"

namespace desktop_test {

class Probe : public platform::Behaviour {
  public:
    static std::vector<std::string> calls;
    void AttackUnarmed() { calls.push_back("AttackUnarmed"); }
    void StartBlocking() { calls.push_back("StartBlocking"); }
    void StopBlocking() { calls.push_back("StopBlocking"); }
    void AttackRange() { calls.push_back("AttackRange"); }
    void ChangeToPistol() { calls.push_back("ChangeToPistol"); }
    void Interact() { calls.push_back("Interact"); }
    void Pause() { calls.push_back("Pause"); }
    void Resume() { calls.push_back("Resume"); }
    void MoveScene(int scene) { calls.push_back("MoveScene " + std::to_string(scene)); }
};

// Writes the scene to a temporary file and returns its path.
std::string probeScenePath();
std::string demoScenePath();
void runFrame(platform::World& world);

// Runs the game's binary with `arguments` (after `environment`, e.g. "env -u DISPLAY "):
// its exit status and what it printed on both streams.
struct GameRun {
    int status;
    std::string output;
};
GameRun runGame(const std::string& arguments, const std::string& environment = "");

// One frame of a scene file under the tests' desktop data drawn by the game at
// 1280x720; `failure` holds the game's output when it could not draw it.
struct SceneShot {
    png_test::Image image;
    std::string failure;
};
SceneShot shootTestScene(const std::string& sceneFile);

// A hidden window of that size for drawing offscreen, without a screen of its own;
// null, with the reason in `error`, where none can be made.
std::unique_ptr<platform::desktop::GlWindow> openHiddenWindow(int width, int height, std::string& error);

} // namespace desktop_test
