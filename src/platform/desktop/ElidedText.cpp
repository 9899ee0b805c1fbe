/*
 * Shortens a line by trying ever fewer kept bytes, split between its two ends, until the measured
 * width fits.
 */
#include "platform/desktop/ElidedText.h"

namespace platform::desktop {

namespace {
// Moves a cut off the middle of a UTF-8 sequence, towards the start.
std::size_t onCharacter(const std::string& text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}
} // namespace

std::string elideMiddle(const std::string& line, float room,
                        const std::function<float(const std::string&)>& widthOf) {
    if (widthOf(line) <= room) {
        return line;
    }
    const std::string mark = "...";
    for (std::size_t keep = line.size(); keep-- > 0;) {
        const std::size_t head = onCharacter(line, keep / 2);
        // The tail gets the odd byte: keeping 5 of 10 leaves the first 2 and the last 3.
        const std::size_t tail = onCharacter(line, line.size() - (keep - keep / 2));
        const std::string shown = line.substr(0, head) + mark + line.substr(tail);
        if (widthOf(shown) <= room) {
            return shown;
        }
    }
    // Reached when even the bare mark is too wide; it is returned anyway.
    return mark;
}

} // namespace platform::desktop
