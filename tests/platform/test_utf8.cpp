// Stepping UTF-8 text by whole characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace {

namespace utf8 = platform::utf8;

TEST(Utf8, CountsAndCutsWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t length;
        std::string firstTwo;
    };
    // Lengths count characters, not bytes: "éa" is three bytes but has length 2. Malformed input
    // must still be counted and cut without losing a byte.
    for (const Case& c : {
             Case{"", 0, ""}, Case{"ab", 2, "ab"}, Case{"éa", 2, "éa"}, // two bytes
             Case{"€uro", 4, "€u"},                                     // three bytes
             Case{"🐟🐠", 2, "🐟🐠"},                                       // four bytes
             Case{"a\xC3", 2, "a\xC3"},                                 // a cut-off sequence stands alone
             Case{"\x80\x80z", 3, "\x80\x80"},                          // stray continuation bytes, one each
             Case{"\xE2\x82z", 3, "\xE2\x82"},                          // lead byte with too few followers
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8::length(c.text), c.length);
        // A text of two characters or fewer comes back whole, as the empty one does.
        EXPECT_EQ(utf8::prefix(c.text, 2), c.firstTwo);
    }
}

TEST(Utf8, StepsNeverSplitACharacter) {
    const std::string text = "Zoë → 東京 🐟";
    std::string rebuilt;
    std::size_t steps = 0;
    // Each step starts where the last character ended, so the pieces joined so far must equal the
    // prefix of that many characters.
    for (std::size_t at = 0; at < text.size(); at = utf8::next(text, at)) {
        const std::string_view character = utf8::characterAt(text, at);
        ASSERT_FALSE(character.empty());
        rebuilt += character;
        EXPECT_EQ(rebuilt, utf8::prefix(text, ++steps));
    }
    EXPECT_EQ(rebuilt, text);
    // Three letters, a space, the arrow, a space, two ideographs, a space and the fish make ten.
    EXPECT_EQ(steps, 10u);
    EXPECT_EQ(utf8::prefix(text, 100), text);
    // Stepping from the end stays there, so a loop cannot run past the text.
    EXPECT_EQ(utf8::next(text, text.size()), text.size());
}

} // namespace
