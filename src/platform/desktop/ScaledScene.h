#pragma once
// The 3D scene drawn at a fraction of the screen's pixels and spread over the screen,
// so a GPU that cannot fill every pixel in time fills fewer; the overlay (HUD and text)
// is drawn afterwards at the screen's own size. Needs a current OpenGL context.
#include "platform/Math.h"

namespace platform::desktop {

class ScaledScene {
  public:
    ScaledScene() = default;
    ~ScaledScene();
    ScaledScene(const ScaledScene&) = delete;
    ScaledScene& operator=(const ScaledScene&) = delete;

    // Binds a target of `scale` times `screen` pixels (at least one) and returns its size.
    Vec2 begin(Vec2 screen, float scale);
    // Draws what was drawn into the target over the whole of `framebuffer` (`screen` pixels).
    void end(unsigned framebuffer, Vec2 screen);

  private:
    void resize(int width, int height);

    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    unsigned program_ = 0;
    unsigned vao_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform::desktop
