#pragma once
// Rendered text kept side by side in one texture, in shelves of like height, so
// the overlay's labels share a texture (and so a draw call). Single channel: the
// glyphs' coverage. It never frees one region alone; once full it is cleared
// whole and filled again with what is still shown.
// Needs a current OpenGL context for its life.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

namespace platform::desktop {

class GlBinds;

class TextAtlas {
  public:
    explicit TextAtlas(int size = 2048);
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    // Where `coverage` (width x height bytes, rows top first) went: its region as
    // left, top, right, bottom in texture coordinates. None when there is no room.
    std::optional<glm::vec4> add(int width, int height, const std::uint8_t* coverage, GlBinds& binds);
    // Forgets every region.
    void clear();
    unsigned texture() const { return texture_; }
    int size() const { return size_; }

  private:
    struct Shelf {
        int top = 0;
        int height = 0;
        int used = 0; // pixels taken from the left
    };
    int size_;
    unsigned texture_ = 0;
    std::vector<Shelf> shelves_;
    int bottom_ = 0; // the first row below the last shelf
};

} // namespace platform::desktop
