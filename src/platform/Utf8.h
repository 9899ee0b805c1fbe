#pragma once
// Text is UTF-8 throughout. Typing text one character at a time must step
// whole code points: a byte at a time would show broken letters between frames.
// A malformed byte counts as one character of its own, so stepping always ends.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Byte offset of the character after the one starting at `offset` (the size at the end).
std::size_t next(std::string_view text, std::size_t offset);
// How many characters the text holds.
std::size_t length(std::string_view text);
// The first `characters` characters (all of it when it holds fewer).
std::string_view prefix(std::string_view text, std::size_t characters);
// The character starting at `offset`, whole.
std::string_view characterAt(std::string_view text, std::size_t offset);
// Whether the character starting at `offset` is a well-formed one.
bool wellFormedAt(std::string_view text, std::size_t offset);

// The text fit for a log line or a JSON string whatever bytes it holds: a
// malformed byte or a control character becomes "\xNN", the rest stays.
std::string escaped(std::string_view text);
// As escaped, of at most the first `bytes` bytes, cut on a whole character.
std::string escapedPrefix(std::string_view text, std::size_t bytes);
// As escaped, cut to at most `bytes` bytes of the text on a whole character;
// a cut one ends in "... (N bytes)", N the length of the whole.
std::string excerpt(std::string_view text, std::size_t bytes);

} // namespace platform::utf8
