#pragma once
// The overlay drawn as instanced quads: panels (rounded rectangles in a colour)
// and text (a region of a texture, tinted), queued in drawing order and sent in
// as few calls as the textures allow. A run holds any number of panels and the
// text of one texture, so with every label in one atlas (TextAtlas) the whole
// overlay is a call or two, drawn in the order it was queued.
// Within the OpenGL ES 3.0 subset. Needs a current OpenGL context for its life.
#include <cstddef>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/Math.h"

namespace platform::desktop {

class GlBinds;

class OverlayQuads {
  public:
    // `link` links a program from vertex and fragment bodies (adding the version line).
    using Link = unsigned (*)(const char* vertex, const char* fragment);
    explicit OverlayQuads(Link link);
    ~OverlayQuads();
    OverlayQuads(const OverlayQuads&) = delete;
    OverlayQuads& operator=(const OverlayQuads&) = delete;

    // Rectangles are in window pixels of a `screen`-sized target, origin bottom left.
    void begin(Vec2 screen, GlBinds& binds);
    void panel(Vec2 min, Vec2 size, glm::vec4 colour, float radius);
    // `uv`: the texture's region (left, top, right, bottom), whose coverage tints `colour`.
    void text(Vec2 min, Vec2 size, glm::vec4 colour, unsigned texture, glm::vec4 uv);
    // Draws what is queued, in order; returns the calls made.
    int flush(GlBinds& binds);
    std::size_t queued() const { return floats_.size() / kFloatsPerQuad; }

  private:
    static constexpr std::size_t kFloatsPerQuad = 4 + 4 + 4 + 2; // rect, colour, uv, radius and textured
    struct Run {
        unsigned texture = 0; // 0: panels only so far
        std::size_t first = 0;
        std::size_t count = 0;
    };
    void add(Vec2 min, Vec2 size, glm::vec4 colour, glm::vec4 uv, float radius, bool textured);

    unsigned program_ = 0;
    int uScreen_ = -1;
    int uTexture_ = -1;
    unsigned vertexArray_ = 0;
    unsigned corners_ = 0;
    unsigned instances_ = 0;
    std::vector<float> floats_;
    std::vector<Run> runs_;
};

} // namespace platform::desktop
