#pragma once
// The bot playing a level in process, as `fistfall --headless --autoplay` plays it:
// every class-wide value at its start value, the save on a fresh folder, the level
// loaded from assets/scenes, then one call a frame for the bot's presses and the
// game's step.
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "app/Bot.h"
#include "app/Runner.h"
#include "platform/World.h"

namespace testing_support {

class BotPlay {
  public:
    // `save`, when given, runs once the save store is on the fresh folder named after
    // `folderName` and before the level loads: it writes the save the level then finds.
    BotPlay(const std::string& sceneFile, const std::string& folderName, std::uint64_t seed = 1,
            const std::function<void()>& save = {});

    // The bot's presses, then one frame of the game.
    void frame();

    platform::World& world() { return world_; }
    const fistfall::RunOptions& options() const { return options_; }

  private:
    fistfall::RunOptions options_;
    platform::World world_;
    std::ostringstream log_;
    std::optional<fistfall::Bot> bot_;
};

} // namespace testing_support
