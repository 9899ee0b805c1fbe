/*
 * Sets up a level in a fixed order and then, frame by frame, lets the bot press before the world
 * steps, so that the step can see the presses.
 */
#include "BotPlay.h"

#include "../platform/TestSupport.h"
#include "platform/Registry.h"

namespace testing_support {

namespace {
fistfall::RunOptions autoplayOptions(const std::string& sceneFile, const std::string& folderName,
                                     std::uint64_t seed) {
    // Before the world: a new process starts from the start values.
    platform::StaticRegistry::instance().restoreStartValues();
    fistfall::RunOptions options;
    options.scene = std::string(FISTFALL_ASSETS_DIR) + "/scenes/" + sceneFile;
    options.seed = seed;
    options.dataDir = freshFolder(folderName).string();
    options.autoplay = true;
    return options;
}
} // namespace

// Members initialise in declaration order, so options_ comes before world_, and with it the
// restored start values and the fresh folder.
BotPlay::BotPlay(const std::string& sceneFile, const std::string& folderName, std::uint64_t seed,
                 const std::function<void()>& save)
    : options_(autoplayOptions(sceneFile, folderName, seed)), world_(fistfall::worldOptionsFor(options_)) {
    fistfall::prepareWorld(world_, options_);
    // An empty function is false here, so the default argument loads the level on the bare fresh
    // folder.
    if (save) {
        save();
    }
    fistfall::loadStartScene(world_, options_.scene);
    bot_.emplace(fistfall::makeBot(options_, log_).value());
}

void BotPlay::frame() {
    bot_->beforeFrame(world_);
    world_.runFrame(kFrame);
}

} // namespace testing_support
