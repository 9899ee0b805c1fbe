/*
 * Steps through UTF-8 text and makes it printable. next() decides where each character ends, and
 * length, prefix, characterAt and the escaping all move by it, so they agree on the borders even
 * in broken text. wellFormedAt is the stricter test: it also turns down sequences that have the
 * right shape but encode no valid code point, and appendEscaped writes such bytes as hex.
 */
#include "platform/Utf8.h"

#include <string>

namespace platform::utf8 {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

// Bytes a lead byte announces; 0 for a byte that cannot start a character.
std::size_t announcedLength(unsigned char lead) {
    if (lead < 0x80u) {
        return 1;
    }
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
    // An invalid lead (0), a single byte (1) and a sequence that runs past the end all take one
    // byte: E2 82 at the end of the text announces 3 bytes, has 2, and so steps by 1.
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

bool wellFormedAt(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(text[offset]);
    const std::size_t size = next(text, offset) - offset;
    // A broken sequence steps by 1 while its lead announces more, and an invalid lead announces 0
    // against a step of 1; both differ here.
    if (size != announcedLength(lead)) {
        return false;
    }
    if (size < 3) {
        return true;
    }
    // Overlong forms, surrogates and code points past U+10FFFF are malformed too.
    const auto second = static_cast<unsigned char>(text[offset + 1]);
    if (lead == 0xE0u) {
        return second >= 0xA0u;
    }
    if (lead == 0xEDu) {
        return second < 0xA0u;
    }
    if (lead == 0xF0u) {
        return second >= 0x90u;
    }
    if (lead == 0xF4u) {
        return second < 0x90u;
    }
    return true;
}

namespace {

void appendEscaped(std::string& out, std::string_view text, std::size_t bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    for (std::size_t at = 0; at < text.size() && at < bytes;) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool control = byte < 0x20u || byte == 0x7Fu;
        if (control || !wellFormedAt(text, at)) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xFu];
            // Only this byte is escaped; the ones after it are judged afresh, so the bytes E2 82
            // 41 become \xE2\x82A.
            ++at;
            continue;
        }
        const std::size_t after = next(text, at);
        // The limit counts source bytes, not output: with a limit of 4, a three-byte character
        // starting at byte 2 would end at 5 and is dropped.
        if (after > bytes) {
            break;
        }
        out.append(text.substr(at, after - at));
        at = after;
    }
}

} // namespace

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text, text.size());
    return out;
}

std::string escapedPrefix(std::string_view text, std::size_t bytes) {
    std::string out;
    appendEscaped(out, text, bytes);
    return out;
}

std::string excerpt(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return escaped(text);
    }
    return escapedPrefix(text, bytes) + "... (" + std::to_string(text.size()) + " bytes)";
}

} // namespace platform::utf8
