// Stepping UTF-8 text by whole characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/Log.h"
#include "platform/Utf8.h"

namespace {

namespace utf8 = platform::utf8;

// Lengths and cuts are in characters, not bytes: "€uro" has six bytes but length 4, and its first
// two characters take four bytes. A byte that belongs to no complete sequence counts as one
// character.
TEST(Utf8, CountsAndCutsWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t length;
        std::string firstTwo;
    };
    // A hex escape swallows every hex digit after it; the z ends it here. Text going on with a
    // digit or a to f would need a split literal.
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
        EXPECT_EQ(utf8::prefix(c.text, 2), c.firstTwo);
    }
}

TEST(Utf8, StepsNeverSplitACharacter) {
    const std::string text = "Zoë → 東京 🐟";
    std::string rebuilt;
    std::size_t steps = 0;
    // Ties three functions together: the characters met by stepping with next, joined so far, must
    // equal the prefix of that many characters.
    for (std::size_t at = 0; at < text.size(); at = utf8::next(text, at)) {
        const std::string_view character = utf8::characterAt(text, at);
        ASSERT_FALSE(character.empty());
        rebuilt += character;
        EXPECT_EQ(rebuilt, utf8::prefix(text, ++steps));
    }
    EXPECT_EQ(rebuilt, text);
    EXPECT_EQ(steps, 10u);
    // Asking for more characters than there are gives the whole text, and stepping from the end
    // stays there.
    EXPECT_EQ(utf8::prefix(text, 100), text);
    EXPECT_EQ(utf8::next(text, text.size()), text.size());
}

// Escapes are per byte, in uppercase hex: a surrogate's three bytes become three escapes. The tab
// too comes out as hex, not as a backslash and t.
TEST(Utf8, EscapingKeepsWholeCharactersAndSpellsOutEveryOtherByte) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    for (const Case& c : {
             Case{"Zoë → 東京 🐟", "Zoë → 東京 🐟"},
             Case{"odd-\xff-name", "odd-\\xFF-name"},                 // a byte that starts nothing
             Case{"a\xC3", "a\\xC3"},                                 // a cut-off sequence
             Case{"\xC0\xAF", "\\xC0\\xAF"},                          // an overlong '/'
             Case{"\xED\xA0\x80", "\\xED\\xA0\\x80"},                 // a surrogate
             Case{"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},        // past U+10FFFF
             Case{"tab\tbell\a\x1b[2J", "tab\\x09bell\\x07\\x1B[2J"}, // control characters
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8::escaped(c.text), c.escaped);
    }
}

// The limit counts bytes of the source text before escaping, so two bad bytes print as eight
// characters. In "ab€cd" a cut at 4 would fall inside the euro sign, so only two bytes are kept.
TEST(Utf8, AnExcerptIsCutOnAWholeCharacterAndGivesTheWholeLength) {
    EXPECT_EQ(utf8::excerpt("short", 10), "short");
    EXPECT_EQ(utf8::excerpt(std::string(100000, 'N'), 4), "NNNN... (100000 bytes)");
    EXPECT_EQ(utf8::excerpt("ab€cd", 4), "ab... (7 bytes)"); // the euro sign's three bytes stay whole
    EXPECT_EQ(utf8::excerpt("\xff\xff\xff", 2), "\\xFF\\xFF... (3 bytes)");
}

// Line breaks survive and the long middle line does not cost its neighbours anything. The
// expectation needs kMaxLogLineBytes to be below 5000.
TEST(Utf8, ALogLineIsEscapedAndCutEachLineOnItsOwn) {
    const std::string line = platform::fitForALog("first \xff\n" + std::string(5000, 'N') + "\nlast");
    EXPECT_EQ(line,
              "first \\xFF\n" + std::string(platform::kMaxLogLineBytes, 'N') + "... (5000 bytes)\nlast");
}

} // namespace
