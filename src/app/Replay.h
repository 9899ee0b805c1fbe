#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class World;
} // namespace platform

namespace fistfall {

struct RunOptions;

// The commit this build was made from; a replay plays only on the build that recorded it.
std::string buildVersion();

// How a recorded run began: enough for the runner to play it again.
struct ReplayHeader {
    std::string scene;
    std::uint64_t seed = 1;
    double frameTime = 1.0 / 60.0;
    std::string version;
    std::uint64_t frames = 0; // fixed steps the run took
    std::string save;         // the save file as it stood when the run began
};

// Records a run as an input script: every pointer event the world is about to take,
// read at each fixed step, so the window, the bot and the keys all land in one form.
class ReplayRecorder {
  public:
    ReplayRecorder(const RunOptions& options, std::string save);
    // Before each fixed step.
    void beforeStep(const platform::World& world);
    // A run counts once it has played a scene other than the menu.
    bool playedALevel() const { return playedALevel_; }
    nlohmann::json toJson() const;
    // Writes the replay into `folder`/replays and keeps only the newest `keep`;
    // returns the file written.
    std::string keep(const std::string& folder, std::size_t keep = 5) const;
    // Writes the run so far beside the save, named by its level and the time; returns the file.
    std::string saveBeside(const std::string& folder, int level) const;

  private:
    void write(const std::string& path) const;
    ReplayHeader header_;
    nlohmann::json events_ = nlohmann::json::array();
    bool playedALevel_ = false;
};

// Reads a replay's header; a replay from another build is refused (std::invalid_argument).
ReplayHeader readReplayHeader(const std::string& path);
// Turns --replay FILE into the run it recorded: its scene, seed, step, frames, the input
// script, and a fresh data folder holding the save the run began with.
void applyReplay(RunOptions& options);
// The save file's text, empty when there is none.
std::string currentSaveText();

} // namespace fistfall
