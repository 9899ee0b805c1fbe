/*
 * Connects the running game to the web page around it. The exported C functions at the end answer
 * questions as JSON or plain numbers and pass on the back action, while the other functions save,
 * download and vibrate through small scripts in the page. They share the pointers set by
 * attachWebPage(), and until that is called the queries fall back to defaults and going back does
 * nothing. Back works by pressing the game's own buttons, so it takes the same route as a player's
 * tap.
 */
#include "app/web/WebPage.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Controls.h"
#include "app/desktop/PlayerSettings.h"
#include "core/PreferenceStore.h"
#include "platform/Adverts.h"
#include "platform/FileReading.h"
#include "platform/GameObject.h"
#include "platform/InputDriver.h"
#include "platform/World.h"
#include "platform/desktop/AudioMixer.h"
#include "platform/desktop/MainLoop.h"
#include "platform/desktop/OverlayLayout.h"
#include "story/DirectorSteps.h"

namespace fistfall {

namespace {

// Borrowed, not owned: the world, mixer and scaler must outlive the calls the page makes. All
// three are null until attachWebPage(), and the last two may stay null after it.
platform::World* attached = nullptr;
platform::desktop::AudioMixer* attachedSound = nullptr;
const platform::desktop::ResolutionScaler* attachedScaler = nullptr;
constexpr int kBackPointer = 1900;                   // clear of the fingers' and the keys' pointers
constexpr std::size_t kMaxDownloadBytes = 64u << 20; // a replay of hours is a few megabytes

// The store syncs each file and then its folder; once the write is over the page copies
// the folder to IndexedDB in one transaction, so a reload finds the old or the new file.
int syncAndCopyToBrowser(int fd) {
    // Stands in for fsync in the store, which still gets the real result back. The page's hook is
    // optional and is called after the sync, so the copy it starts sees the finished write.
    const int result = ::fsync(fd);
    EM_ASM({
        if (Module.fistfallSaveWritten) {
            Module.fistfallSaveWritten();
        }
    });
    return result;
}

// Builds the snapshot for the "state" query. Each value has a fallback, so the page can ask before
// a world is attached and gets scene -1, frame 0 and no player.
nlohmann::json state() {
    nlohmann::json result;
    result["scene"] = attached ? attached->sceneIndex() : -1;
    result["frame"] = attached ? attached->time().frameCount() : 0;
    result["timeScale"] = attached ? attached->time().timeScale() : 1.0f;
    result["advert"] = attached ? attached->adverts().isShowing() : false;
    result["player"] = nullptr;
    if (attached) {
        if (const platform::GameObject* player = attached->findWithTag("Player")) {
            const platform::Vec3 at = player->transform().position();
            result["player"] = {at.x, at.y, at.z};
        }
    }
    result["soundOn"] = attached ? !attached->audio().paused() : false;
    result["sceneScale"] = attachedScaler ? attachedScaler->scale() : 1.0f;
    result["screenShare"] = attachedScaler ? attachedScaler->screenShare() : 1.0f;
    result["heard"] = attachedSound ? nlohmann::json(attachedSound->heard()) : nlohmann::json::object();
    result["savedFlags"] = nlohmann::json::object();
    for (const std::string& key : PreferenceStore::keys()) {
        // Only keys ending in "clear" are reported; the other saved preferences stay out of the
        // answer.
        if (key.ends_with("clear")) {
            result["savedFlags"][key] = PreferenceStore::GetBool(key);
        }
    }
    return result;
}

// Where a widget is drawn, in the page's CSS pixels (origin top left): its centre and size.
nlohmann::json widgetOnPage(const std::string& path) {
    // Null covers a wrong path as well as a widget that exists but is not on show, so the page
    // cannot tell the two apart.
    const platform::GameObject* object = attached ? attached->findPath(path) : nullptr;
    if (!object || !object->widget() || !object->activeInHierarchy() ||
        !platform::desktop::canvasShown(*object)) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    // Canvas pixels per CSS pixel: a canvas 1600 pixels wide shown at 800 has density 2, so a
    // point at 1000 is reported at 500. An element with no width yet counts as density 1, which
    // avoids dividing by zero.
    const float density = cssWidth > 0.0 ? static_cast<float>(width / cssWidth) : 1.0f;
    auto layout =
        platform::desktop::OverlayLayout::forWindow({static_cast<float>(width), static_cast<float>(height)});
    // Where the player's settings draw the on-screen controls.
    layout.arrangeControls(*attached, controls().stickBehaviour, controlArrangement(Settings::load()));
    const platform::desktop::OverlayRect rect = platform::desktop::displayedRect(*object, layout);
    const platform::Vec2 centre = layout.overlayToWindow(rect.centre) / density;
    // rect holds half sizes in overlay units, hence the doubling: a half width of 20 at scale 3
    // and density 2 gives 60 CSS pixels.
    const platform::Vec2 size = rect.half * 2.0f * layout.scale / density;
    return {{"x", centre.x}, {"y", centre.y}, {"width", size.x}, {"height", size.y}};
}

// Sends a touch down and up at the button's position, under a pointer number of its own so that it
// does not mix with a finger already on the screen. The attached world must be set; goBack()
// checks that before calling.
void press(platform::GameObject& button) {
    const platform::Vec3 at = button.transform().position();
    attached->pointerDown(kBackPointer, {at.x, at.y});
    attached->pointerUp(kBackPointer, {at.x, at.y});
}

} // namespace

// Reads the whole file into memory and hands it to the browser as a named download. The script
// copies the bytes out of the heap, because the buffer is gone once this returns while the link's
// URL stays valid for another minute. A file that cannot be read, or is over the limit, is
// reported on standard output and dropped.
void offerDownload(const std::string& path) {
    const platform::FileText file = platform::readRegularFile(path, kMaxDownloadBytes);
    if (file.status != platform::FileText::Status::Read) {
        std::printf("fistfall: %s cannot be offered as a download (%s)\n", path.c_str(), file.why.c_str());
        return;
    }
    // A path with no slash works too: npos + 1 wraps to 0, so the whole path becomes the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // A link to the bytes, clicked once: the browser's own download of a file by name.
    // (The script passes through the preprocessor, which splits "===" apart: "==" it is.)
    EM_ASM(
        {
            if (typeof document == 'undefined' || typeof Blob == 'undefined') {
                return;
            }
            const name = UTF8ToString($0);
            const bytes = HEAPU8.slice($1, $1 + $2);
            const url = URL.createObjectURL(new Blob([bytes], {
                type:
                    'application/json'
            }));
            const link = document.createElement('a');
            link.href = url;
            link.download = name;
            link.style.display = 'none';
            document.body.appendChild(link);
            link.click();
            link.remove();
            setTimeout(
                function() { URL.revokeObjectURL(url); }, 60000);
            if (Module.fistfallDownloadOffered) {
                Module.fistfallDownloadOffered(name, bytes.length);
            }
        },
        name.c_str(), file.text.data(), file.text.size());
}

// Does nothing where the browser offers no vibration, so callers need not ask first.
void vibrateDevice(int milliseconds) {
    EM_ASM(
        {
            if (typeof navigator != 'undefined' && typeof navigator.vibrate == 'function') {
                navigator.vibrate($0);
            }
        },
        milliseconds);
}

// Tries the topmost thing first: an open panel, then the pause menu, then the game itself. Each
// call presses at most one button, so leaving a panel opened from the pause menu takes one call to
// close it and another to go to the menu. Returns false when nothing was pressed, so the caller
// can handle the action itself.
bool goBack() {
    if (!attached) {
        return false;
    }
    // A panel over the rest (the settings) closes first, back to what it covers.
    if (platform::GameObject* close = platform::findButton(*attached, {"Close"})) {
        // This must come before the pause check, since the buttons of the menu underneath may
        // still be found while the panel covers it.
        press(*close);
        return true;
    }
    // Paused: the pause menu shows its resume button; its way out to the menu is the button
    // that also loads a scene.
    const bool paused = platform::findButton(*attached, {"Resume"}, {"MoveScene"}) != nullptr;
    platform::GameObject* button = paused ? platform::findButton(*attached, {"MoveScene"})
                                          : platform::findButton(*attached, {"Pause"}, {"Resume"});
    if (!button) {
        return false;
    }
    press(*button);
    return true;
}

// Call this once the graphics context is current, or the version line reads "no OpenGL". It also
// has to run before the first save that should survive a reload, because it is what puts the
// copying sync in place.
void attachWebPage(platform::World& world, platform::desktop::AudioMixer* sound,
                   const platform::desktop::ResolutionScaler* scaler) {
    attached = &world;
    attachedSound = sound;
    attachedScaler = scaler;
    PreferenceStore::SystemCalls calls;
    calls.fsync = &syncAndCopyToBrowser;
    PreferenceStore::setSystemCalls(calls);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::printf("fistfall: drawing with %s\n", version ? version : "no OpenGL");
}

} // namespace fistfall

extern "C" EMSCRIPTEN_KEEPALIVE const char* fistfall_query(const char* command) {
    // Static, so the returned text outlives the call. The page must copy it before asking again
    // and must not free it.
    static std::string answer;
    const std::string asked = command ? command : "";
    nlohmann::json result;
    // A command that matches nothing leaves the result empty, and the page receives the text
    // "null".
    if (asked == "state") {
        result = fistfall::state();
    } else if (asked.rfind("win ", 0) == 0 && asked.size() > 4 &&
               asked.find_first_not_of("0123456789", 4) == std::string::npos) {
        // Only digits get this far: "win 3" records 3, while "win -1" or "win " is answered with
        // "null".
        fistfall::recordWin(std::stoi(asked.substr(4)));
        result = true;
    } else if (asked.rfind("widget ", 0) == 0) {
        result = fistfall::widgetOnPage(asked.substr(7));
    }
    answer = result.dump();
    return answer.c_str();
}

// Returns -1 before a world is attached, the same value as in the state query.
extern "C" EMSCRIPTEN_KEEPALIVE int fistfall_scene() {
    return fistfall::attached ? fistfall::attached->sceneIndex() : -1;
}

// Gives the share as a plain number, with no JSON to build or parse; without a scaler it is 1.
extern "C" EMSCRIPTEN_KEEPALIVE float fistfall_screen_share() {
    return fistfall::attachedScaler ? fistfall::attachedScaler->screenShare() : 1.0f;
}

// 1 means a button was pressed, 0 that the game had no use for the action.
extern "C" EMSCRIPTEN_KEEPALIVE int fistfall_back() {
    return fistfall::goBack() ? 1 : 0;
}
