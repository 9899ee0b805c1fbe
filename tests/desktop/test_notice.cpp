// The short note the window shows over the game (a replay saved, and where): drawn
// on top, along the top edge or, while the frame meter has the top, along the
// bottom, and narrowed to the screen however long its lines. Needs a display
// (CI runs it under xvfb-run).
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/SceneFixture.h"
#include "DesktopTestSupport.h"
#include "platform/desktop/ElidedText.h"
#include "platform/desktop/GlWindow.h"
#include "platform/desktop/Renderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace platform::desktop;
using platform::Vec2;

// The drawing tests render one unchanged world in pairs of offscreen pictures whose options differ
// only in the note, and take the box of differing pixels as the place where the note was drawn.
// The fixture opens a hidden window before it makes the renderer, since GL calls need a current
// context, then loads a scene and runs one frame. The test of shortened lines at the end uses none
// of this and runs without a display.
class NoticeDrawn : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the drawing test under xvfb-run -a";
        }
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable(); // the GL driver's own allocations, as the other drawing tests
#endif
        std::string error;
        window = desktop_test::openHiddenWindow(64, 64, error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<Renderer>();
        freshStart("notice");
        newWorld();
        loadTestScene(0);
        currentWorld().runFrame(1.0 / 60.0);
    }
    void TearDown() override {
        // The renderer goes before the window, whose GL context it draws with.
        renderer.reset();
        window.reset();
#if defined(__SANITIZE_ADDRESS__)
        // A skipped test left SetUp before __lsan_disable, and an enable without its matching
        // disable stops the whole process.
        if (!IsSkipped()) {
            __lsan_enable();
        }
#endif
        SceneTest::TearDown();
    }
    // Returns three bytes a pixel. It does not step the world, so two calls in a row differ only
    // by their options.
    std::vector<std::uint8_t> draw(Vec2 size, const DrawOptions& options) {
        OffscreenTarget target(static_cast<int>(size.x), static_cast<int>(size.y));
        target.bind();
        renderer->draw(currentWorld(), size, options);
        return target.readRgb();
    }

    // The rows (top first) and columns where two pictures differ.
    struct Changed {
        // -1 means that no pixel differed, so a test checks top >= 0 before it trusts the other
        // edges.
        int top = -1, bottom = -1, left = -1, right = -1;
    };
    // Both pictures must have the same size, and width must be the one they were drawn with. With
    // width 640, byte 1923 is pixel 641, which gives x 1 and y 1.
    static Changed changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                           int width) {
        Changed c;
        for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) {
                continue;
            }
            const int x = static_cast<int>(i / 3) % width;
            const int y = static_cast<int>(i / 3) / width;
            // The first differing pixel is taken as it is, because a minimum with the starting -1
            // would stay at -1. The maximum needs no such case.
            c.top = c.top < 0 ? y : std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
            c.left = c.left < 0 ? x : std::min(c.left, x);
            c.right = std::max(c.right, x);
        }
        return c;
    }

    std::unique_ptr<GlWindow> window;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(NoticeDrawn, ANoteShowsOnTopAlongTheTopOrBelowTheMeter) {
    const Vec2 size{640, 360};
    DrawOptions plain;
    plain.minTextPixels = 12.0f;
    DrawOptions noted = plain;
    noted.notice = {"Replay saved: replay-level3-2027-01-02-101047.json",
                    "in /home/player/.local/share/fistfall"};
    const Changed top = changed(draw(size, plain), draw(size, noted), 640);
    ASSERT_GE(top.top, 0) << "the note is drawn";
    // 90 rows are the top quarter of the 360, and 270 below is where the bottom quarter starts.
    EXPECT_LT(top.bottom, 90) << "along the top edge only";
    EXPECT_GT(top.right - top.left, 200) << "wide enough for its lines";

    DrawOptions metered = plain;
    metered.meter = {"60 fps", "worst 16.7 ms"};
    DrawOptions both = metered;
    both.notice = noted.notice;
    // The meter is in both pictures and cancels out, so the changed rows are the note's alone.
    const Changed bottom = changed(draw(size, metered), draw(size, both), 640);
    ASSERT_GE(bottom.top, 0);
    EXPECT_GT(bottom.top, 270) << "under the meter's top: along the bottom";
}

TEST_F(NoticeDrawn, ALongNoteIsNarrowedToTheScreen) {
    const Vec2 size{480, 320};
    DrawOptions plain;
    plain.minTextPixels = 12.0f;
    DrawOptions noted = plain;
    noted.notice = {"Replay saved: replay-level3-2027-01-02-101047.json",
                    "in /home/somebody/with/a/rather/long/data/folder/.local/share/fistfall"};
    const Changed c = changed(draw(size, plain), draw(size, noted), 480);
    ASSERT_GE(c.top, 0);
    // Columns run from 0 to 479. A plate wider than the screen would change the outermost ones, so
    // both must stay as they were.
    EXPECT_GT(c.left, 0) << "the plate starts on the screen";
    EXPECT_LT(c.right, 479) << "and ends on it";
}

// One unit of width a byte: what fits stands whole, what does not keeps both ends.
TEST(ElidedText, ALineTooWideLosesItsMiddleAndKeepsBothEnds) {
    const auto bytes = [](const std::string& text) { return static_cast<float>(text.size()); };
    struct Case {
        std::string line;
        float room;
        std::string shown;
    };
    // The first line is 16 bytes, so room 16 is an exact fit and stays whole. With room 20 the
    // dots take 3, leaving 17: 8 bytes of the start and 9 of the end. With room 2 not even the
    // dots fit, yet they are still shown.
    const Case cases[] = {
        {"in /tmp/fistfall", 40.0f, "in /tmp/fistfall"},
        {"in /tmp/fistfall", 16.0f, "in /tmp/fistfall"},
        {"in /home/somebody/.local/share/fistfall", 20.0f, "in /home.../fistfall"},
        {"abcdef", 2.0f, "..."},
    };
    for (const Case& c : cases) {
        const std::string shown = elideMiddle(c.line, c.room, bytes);
        EXPECT_EQ(shown, c.shown) << c.line;
        // The dots are the shortest result of a cut, hence the floor of 3 when the room is
        // smaller.
        EXPECT_LE(bytes(shown), std::max(c.room, 3.0f)) << c.line;
    }
    // A cut never splits a character: every byte sequence stays whole UTF-8.
    const std::string accented = "in /home/j\xc3\xa9r\xc3\xb4me/\xc3\xa9t\xc3\xa9/fistfall";
    // The text is 32 bytes long, so each room from 4 to 29 forces a cut, and the cut falls at many
    // different places around the two-byte letters.
    for (float room = 4.0f; room < 30.0f; room += 1.0f) {
        const std::string shown = elideMiddle(accented, room, bytes);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const auto byte = static_cast<unsigned char>(shown[i]);
            // The accented letters here all start with 0xC3 and end with one byte of the form
            // 10xxxxxx. Either half without the other means a letter was cut in two.
            if (byte == 0xC3) {
                ASSERT_LT(i + 1, shown.size()) << room;
                EXPECT_EQ(static_cast<unsigned char>(shown[i + 1]) & 0xC0, 0x80) << room;
            } else if ((byte & 0xC0) == 0x80) {
                EXPECT_EQ(static_cast<unsigned char>(shown[i - 1]), 0xC3)
                    << room << ": a lone continuation byte";
            }
        }
    }
}

} // namespace
#endif
