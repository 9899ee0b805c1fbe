/*
 * Walks UTF-8 text by whole characters. The function next is the one place that decides where a
 * character ends; counting, cutting and picking all step through it, so they agree on malformed
 * input too.
 */
#include "platform/Utf8.h"

namespace platform::utf8 {

namespace {

bool isContinuation(unsigned char byte) {
    // Continuation bytes carry 10 in their top two bits.
    return (byte & 0xC0u) == 0x80u;
}

// Bytes a lead byte announces; 0 for a byte that cannot start a character.
std::size_t announcedLength(unsigned char lead) {
    if (lead < 0x80u) {
        return 1;
    }
    // C0 and C1 could only start overlong forms, so they fall through to 0.
    if (lead >= 0xC2u && lead <= 0xDFu) {
        return 2;
    }
    if (lead >= 0xE0u && lead <= 0xEFu) {
        return 3;
    }
    if (lead >= 0xF0u && lead <= 0xF4u) {
        return 4;
    }
    return 0;
}

} // namespace

std::size_t next(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    const std::size_t want = announcedLength(static_cast<unsigned char>(text[offset]));
    // For C3 A9 the lead asks for 2 and the step is 2; a lone C3 at the end asks past the size and
    // steps 1.
    if (want <= 1 || offset + want > text.size()) {
        return offset + 1;
    }
    for (std::size_t i = 1; i < want; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[offset + i]))) {
            return offset + 1; // a cut-off sequence: its lead byte stands alone
        }
    }
    return offset + want;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at = next(text, at)) {
        ++count;
    }
    return count;
}

std::string_view prefix(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < characters && at < text.size(); ++i) {
        at = next(text, at);
    }
    return text.substr(0, at);
}

std::string_view characterAt(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return {};
    }
    return text.substr(offset, next(text, offset) - offset);
}

} // namespace platform::utf8
