#pragma once
// An SDL window with an OpenGL ES 3.0 context (WebGL 2 in the browser), or OpenGL 3.3
// core where the driver offers no ES. Hidden windows serve offscreen drawing.
#include <memory>
#include <string>

#include "platform/Math.h"

struct SDL_Window;

namespace platform::desktop {

struct GlWindowOptions {
    std::string title;
    int width = 1280;
    int height = 720;
    bool hidden = false;
    bool fullscreen = false;
    bool resizable = true;
    bool multisample = true; // falls back to none when the driver refuses
    // SDL falls back to drawing without any screen when there is none; a window
    // someone should see must not.
    bool needsScreen = true;
};

class GlWindow {
  public:
    // Null with `error` set when there is no display or no suitable OpenGL.
    static std::unique_ptr<GlWindow> open(const GlWindowOptions& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    // Drawable pixels (differs from window points on high-density screens).
    Vec2 drawableSize() const;
    Vec2 windowSize() const;
    void swap();
    bool vsync() const { return vsync_; }
    void setFullscreen(bool fullscreen);
    bool fullscreen() const;

  private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

} // namespace platform::desktop
