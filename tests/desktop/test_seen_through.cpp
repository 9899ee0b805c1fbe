// The player is never lost behind what stands before it: a stack of crates
// hides the player and a thug alike, and only the player shows through it, as a
// pale shape. Drawn by the built game; needs a display (CI runs it under
// xvfb-run); skipped without one.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "DesktopTestSupport.h"
#include "PngReader.h"

namespace {

// How many pixels of a rectangle (x0, y0 inclusive; x1, y1 exclusive; y down) are pale.
int palePixels(const png_test::Image& image, int x0, int y0, int x1, int y1) {
    int pale = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto p = image.at(x, y);
            pale += p.b > 150 && p.g > 130 ? 1 : 0;
        }
    }
    return pale;
}

TEST(SeenThrough, ThePlayerShowsThroughTheCratesAndAThugDoesNot) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
    }
    desktop_test::SceneShot shot = desktop_test::shootTestScene("seen_through.json");
    ASSERT_TRUE(shot.failure.empty()) << shot.failure;
    const png_test::Image image = std::move(shot.image);
    ASSERT_EQ(image.width, 1280);
    // Both stand 7 m away, 1.2 m either side of the middle, behind the crates' face.
    EXPECT_GT(palePixels(image, 490, 300, 590, 480), 1500) << "the player's shape";
    EXPECT_EQ(palePixels(image, 690, 300, 790, 480), 0) << "the thug stays hidden";
    EXPECT_EQ(palePixels(image, 300, 150, 400, 250), 0) << "the crates themselves";
}

} // namespace
#endif
