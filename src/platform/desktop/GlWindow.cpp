/*
 * Opens a window with an OpenGL context by trying combinations of profile and multisampling until
 * one works. open() picks the offscreen driver, where needed, before video starts, since SDL reads
 * the hint then, and it makes the working context current on the calling thread. Once video has
 * started, the GlWindow owns what has been created so far, so an early return cleans up through
 * the destructor.
 */
#include "platform/desktop/GlWindow.h"

#include <SDL.h>

#include <utility>
#include <vector>

namespace platform::desktop {

namespace {

// OpenGL ES 3.0 first, the phone's own kind (and WebGL 2 in the browser); desktop
// drivers without it get OpenGL 3.3 core. FISTFALL_GL=core skips ES.
struct ContextKind {
    int profile;
    int minor;
};

std::vector<ContextKind> contextKinds() {
#ifdef __EMSCRIPTEN__
    return {{SDL_GL_CONTEXT_PROFILE_ES, 0}};
#else
    const char* chosen = SDL_getenv("FISTFALL_GL");
    if (chosen != nullptr && SDL_strcmp(chosen, "core") == 0) {
        return {{SDL_GL_CONTEXT_PROFILE_CORE, 3}};
    }
    return {{SDL_GL_CONTEXT_PROFILE_ES, 0}, {SDL_GL_CONTEXT_PROFILE_CORE, 3}};
#endif
}

// Must run before SDL_CreateWindow, which picks the pixel format from these. Both multisample
// values are written on each attempt, so a refused request does not carry over to the next one.
void setContextAttributes(ContextKind kind, bool multisample) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
}

} // namespace

std::unique_ptr<GlWindow> GlWindow::open(const GlWindowOptions& options, std::string& error) {
    // A variable set to an empty string counts as unset.
    auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value != nullptr && *value != '\0';
    };
    // The browser's page is always there to draw on.
    const bool browser = SDL_strcmp(SDL_GetPlatform(), "Emscripten") == 0;
    if (!browser && !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        if (options.needsScreen) {
            error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        // Straight to drawing without a screen, without probing for one first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // A failure here returns before a GlWindow exists, so the destructor does not quit a subsystem
    // that never started.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GlWindow> result(new GlWindow());
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screenless =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // SDL can settle on a screenless driver even with DISPLAY set; a driver named in
    // SDL_VIDEODRIVER is accepted as a deliberate choice.
    if (options.needsScreen && screenless && !set("SDL_VIDEODRIVER")) {
        error = "no screen behind DISPLAY or WAYLAND_DISPLAY";
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    // With multisampling on and both kinds offered, the order is ES with it, ES without, core
    // with, core without: multisampling is given up before ES is.
    std::vector<std::pair<ContextKind, bool>> attempts;
    for (ContextKind kind : contextKinds()) {
        if (options.multisample) {
            attempts.emplace_back(kind, true);
        }
        attempts.emplace_back(kind, false);
    }
    for (const auto& [kind, multisample] : attempts) {
        setContextAttributes(kind, multisample);
        result->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (result->window_) {
            result->context_ = SDL_GL_CreateContext(result->window_);
            if (result->context_) {
                break;
            }
            // The window goes too, because its pixel format came from this attempt's attributes.
            SDL_DestroyWindow(result->window_);
            result->window_ = nullptr;
        }
        // Keeps the latest failure even when a later attempt succeeds, so callers should test the
        // returned pointer, not this text.
        error = SDL_GetError();
    }
    if (!result->context_) {
        error = "cannot create an OpenGL ES 3.0 or OpenGL 3.3 core context: " + error;
        return nullptr; // the destructor quits the video subsystem
    }
    SDL_GL_MakeCurrent(result->window_, result->context_);
    // The swap interval applies to the current context, so this follows SDL_GL_MakeCurrent; vsync_
    // is false when the driver refuses.
    result->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return result;
}

// Also runs on half-opened windows, hence the checks. The context goes before its window, and the
// subsystem last, matching the one init in open().
GlWindow::~GlWindow() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 GlWindow::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 GlWindow::windowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void GlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

void GlWindow::setFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

} // namespace platform::desktop
