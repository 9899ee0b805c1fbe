#include "app/web/WebPage.h"

#include <emscripten.h>
#include <unistd.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/PreferenceStore.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "story/DirectorSteps.h"

namespace fistfall {

namespace {

platform::World* attached = nullptr;

// The store syncs each file and then its folder; once the write is over the page copies
// the folder to IndexedDB in one transaction, so a reload finds the old or the new file.
int syncAndCopyToBrowser(int fd) {
    const int result = ::fsync(fd);
    EM_ASM({
        if (Module.fistfallSaveWritten) {
            Module.fistfallSaveWritten();
        }
    });
    return result;
}

nlohmann::json state() {
    nlohmann::json result;
    result["scene"] = attached ? attached->sceneIndex() : -1;
    result["frame"] = attached ? attached->time().frameCount() : 0;
    result["player"] = nullptr;
    if (attached) {
        if (const platform::GameObject* player = attached->findWithTag("Player")) {
            const platform::Vec3 at = player->transform().position();
            result["player"] = {at.x, at.y, at.z};
        }
    }
    result["savedFlags"] = nlohmann::json::object();
    for (const std::string& key : PreferenceStore::keys()) {
        if (key.ends_with("clear")) {
            result["savedFlags"][key] = PreferenceStore::GetBool(key);
        }
    }
    return result;
}

} // namespace

void attachWebPage(platform::World& world) {
    attached = &world;
    PreferenceStore::SystemCalls calls;
    calls.fsync = &syncAndCopyToBrowser;
    PreferenceStore::setSystemCalls(calls);
}

} // namespace fistfall

extern "C" EMSCRIPTEN_KEEPALIVE const char* fistfall_query(const char* command) {
    static std::string answer;
    const std::string asked = command ? command : "";
    nlohmann::json result;
    if (asked == "state") {
        result = fistfall::state();
    } else if (asked.rfind("win ", 0) == 0 && asked.size() > 4 &&
               asked.find_first_not_of("0123456789", 4) == std::string::npos) {
        fistfall::recordWin(std::stoi(asked.substr(4)));
        result = true;
    }
    answer = result.dump();
    return answer.c_str();
}
