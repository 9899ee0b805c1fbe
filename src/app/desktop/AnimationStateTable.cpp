/*
 * Loads the state tables of an assets folder on first request and hands out the same stored object
 * to later calls with that folder, under a lock.
 */
#include "app/desktop/AnimationStateTable.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/JsonValues.h"

namespace fistfall {

const platform::desktop::AnimationStateTables& animationStates(const std::string& assetsDir) {
    static std::mutex guard;
    static std::map<std::string, platform::desktop::AnimationStateTables> loaded;
    const std::lock_guard<std::mutex> lock(guard);
    const auto it = loaded.find(assetsDir);
    if (it != loaded.end()) {
        return it->second;
    }
    const std::string path = assetsDir + "/models/animation-states.json";
    try {
        // The parse runs before the map entry is made, so a failed load stores nothing and the
        // next call reads again.
        return loaded[assetsDir] = platform::desktop::parseAnimationStates(platform::readJsonFile(path));
    } catch (const platform::JsonDocumentError& e) {
        throw std::invalid_argument(e.what());
    }
}

} // namespace fistfall
