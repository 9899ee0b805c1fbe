/*
 * Packs coverage bitmaps into one square single-channel texture. add picks a shelf with room, or
 * opens a new one at bottom_, uploads the bitmap there and returns its place in texture
 * coordinates. shelves_ and bottom_ are the whole record of what is taken, so clear needs to reset
 * only those two.
 */
#include "platform/desktop/TextAtlas.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>

#include "platform/desktop/GlBinds.h"

namespace platform::desktop {

namespace {
// A texel between regions, so filtering at a region's edge never reaches its neighbour.
constexpr int kGap = 1;
} // namespace

TextAtlas::TextAtlas(int size) : size_(size) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    const std::vector<std::uint8_t> empty(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_),
                                          0);
    // Rows are tightly packed single bytes, while OpenGL assumes rows padded to 4 bytes; the
    // default is put back for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TextAtlas::~TextAtlas() {
    glDeleteTextures(1, &texture_);
}

std::optional<glm::vec4> TextAtlas::add(int width, int height, const std::uint8_t* coverage, GlBinds& binds) {
    const int w = width + kGap;
    const int h = height + kGap;
    if (width <= 0 || height <= 0 || w > size_ || h > size_) {
        return std::nullopt;
    }
    // The first shelf it fits that is not much taller than it; else a new shelf.
    Shelf* chosen = nullptr;
    for (Shelf& shelf : shelves_) {
        // For a bitmap 20 high, h is 21, so shelves from 21 to 28 high will do (21 + 5 + 2); a
        // taller one would waste too much of its height.
        if (shelf.height >= h && shelf.height <= h + h / 4 + 2 && size_ - shelf.used >= w) {
            chosen = &shelf;
            break;
        }
    }
    if (!chosen) {
        // A new shelf needs rows below the last one; with too few left, nothing has been changed
        // yet and the caller may clear and try again.
        if (size_ - bottom_ < h) {
            return std::nullopt;
        }
        shelves_.push_back(Shelf{bottom_, h, 0});
        bottom_ += h;
        chosen = &shelves_.back();
    }
    const int x = chosen->used;
    const int y = chosen->top;
    chosen->used += w;
    // With its gap cleared: what an earlier fill left there never shows at its edge.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int row = 0; row < height; ++row) {
        std::copy_n(coverage + static_cast<std::size_t>(row) * static_cast<std::size_t>(width), width,
                    padded.begin() + static_cast<std::ptrdiff_t>(row) * w);
    }
    binds.bindTexture(texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, padded.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const float s = static_cast<float>(size_);
    // The region leaves out the gap: a 30 wide bitmap at x 0 ends at 30 / size_, and its neighbour
    // starts at 31.
    return glm::vec4(static_cast<float>(x) / s, static_cast<float>(y) / s, static_cast<float>(x + width) / s,
                     static_cast<float>(y + height) / s);
}

// The texels stay as they are, but later fills overwrite them, so regions handed out before this
// call must no longer be drawn.
void TextAtlas::clear() {
    shelves_.clear();
    bottom_ = 0;
}

} // namespace platform::desktop
