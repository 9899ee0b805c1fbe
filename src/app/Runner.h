#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/StickFinger.h"
#include "platform/InputDriver.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace platform {
class World;
class GameObject;
} // namespace platform

namespace fistfall {

struct RunOptions {
    bool headless = false;
    bool help = false;
    std::string scene = "0"; // a build index or a scene file
    int frames = 1;
    bool framesGiven = false; // the window runs forever unless told
    double frameTime = 1.0 / 60.0;
    std::string inputScript;
    std::string replay; // --replay: a recorded run to play again
    std::vector<std::string> dumpPaths;
    std::string traceFile; // one dump line per frame
    std::string dataDir;
    std::uint64_t seed = 1;
    std::optional<std::string> adUnit;
    std::string screenshot;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool frameMeter = false;
    bool autoplay = false;    // the bot plays
    bool autoplayLog = false; // the bot reports its moves on standard error
    BotSkill autoplaySkill = BotSkill::Expert;
    // Unset required references and missing needed parts fail the scene load.
    bool strict = false;
    // --check-scene: the scenes (files or build indices) to check instead of running.
    std::vector<std::string> checkScenes;
};

// Throws std::invalid_argument with a message fit for the user.
RunOptions parseArguments(int argc, char** argv);
std::string usage();
std::string defaultDataDir();
// A widget's centre in overlay pixels.
platform::Vec2 widgetCentre(const platform::GameObject& object);

inline constexpr int kScriptStickPointer = 100;

// Scripted input: timed events applied before the frame they name. Every
// event's arguments are checked when the script is read; a fault names the
// event, its frame and the field, and throws std::invalid_argument.
class InputScript {
  public:
    static InputScript fromFile(const std::string& path);
    static InputScript fromJson(const nlohmann::json& events, const std::string& source);
    // Applies the events of `frame` (frames count from 1), then moves the
    // on-screen stick for held keys as the window does before each frame.
    void apply(platform::World& world, std::uint64_t frame);

  private:
    struct Event {
        std::uint64_t frame;
        std::size_t index; // in the file, for messages
        nlohmann::json body;
    };
    std::string where(const Event& event) const;
    platform::InputDriver& driver(platform::World& world);

    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::string source_;
    StickFinger joystick_{kScriptStickPointer};
    // Keys play through the window's path; made at the first key event.
    std::unique_ptr<platform::WorldPointerSink> sink_;
    std::unique_ptr<platform::InputDriver> driver_;
    std::vector<int> tapped_; // actions a `key` event holds for its one frame
};

// Sets up the data folder and the world for a run (both the window and the runner use it).
// The world a run asks for: its seed and how strictly scenes load.
platform::WorldOptions worldOptionsFor(const RunOptions& options);
void prepareWorld(platform::World& world, const RunOptions& options);
// Loads the scene named by the options into the world.
void loadStartScene(platform::World& world, const std::string& scene);
// The bot of --autoplay, reporting to `log` under --autoplay-log; none without --autoplay.
std::optional<Bot> makeBot(const RunOptions& options, std::ostream& log);
// Output that could not be written (a full disk, a closed pipe): an error of the run.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// Flushes `stream` and throws OutputError naming it and `what` when anything
// written to it was lost, with the reason errno holds (set it to 0 before writing).
void checkWritten(std::ostream& stream, const std::string& name, const std::string& what);

// The headless runner: returns the process exit code.
int runHeadless(const RunOptions& options, std::ostream& out, std::ostream& err);
// Loads the scenes of --check-scene and every template without running them and prints
// every fault; returns 1 when any is an error (every fault is one under --strict).
int checkScenes(const RunOptions& options, std::ostream& out);

} // namespace fistfall
