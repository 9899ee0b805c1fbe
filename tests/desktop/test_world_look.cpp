// What closes the world, drawn by the built game: a floor split by a pit with
// no bottom runs far away under a camera. Through the pit and past the far end
// of the floor the backdrop shows (its depth, its fog), never the camera's
// plain background, and above the horizon the sky is the backdrop's gradient.
// (A pit with a "void" floor of its own reads darker still; this one has none.)
// Needs a display (CI runs it under xvfb-run); skipped without one.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "DesktopTestSupport.h"
#include "PngReader.h"
#include "platform/desktop/Backdrop.h"

namespace {

using Pixel = png_test::Image::Pixel;

// The fixture's camera: 5 m up, pitched 20 degrees down, 60 degrees of view, 1280x720.
constexpr double kPitch = 20.0;
constexpr double kHeight = 5.0;
const double kTanHalfView = std::tan(30.0 * M_PI / 180.0);

// Elevation in degrees (up positive) of the view ray through a row of the image.
double elevationOfRow(int row) {
    return std::atan((360.0 - row) / 360.0 * kTanHalfView) * 180.0 / M_PI - kPitch;
}

Pixel toPixel(const glm::vec3& colour) {
    return {static_cast<int>(std::lround(colour.x * 255.0f)),
            static_cast<int>(std::lround(colour.y * 255.0f)),
            static_cast<int>(std::lround(colour.z * 255.0f))};
}

int difference(Pixel a, Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class ClosedWorld : public ::testing::Test {
  protected:
    png_test::Image image;
    platform::Camera camera; // the fixture's camera leaves every colour at its default
    platform::desktop::BackdropLook backdrop = platform::desktop::backdropFor(camera);

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
        }
        desktop_test::SceneShot shot = desktop_test::shootTestScene("closed_world.json");
        ASSERT_TRUE(shot.failure.empty()) << shot.failure;
        image = std::move(shot.image);
        ASSERT_EQ(image.width, 1280);
        ASSERT_EQ(image.height, 720);
    }
    Pixel background() const { return toPixel(glm::vec3(camera.background)); }
};

TEST_F(ClosedWorld, ThePitShowsTheDepthNotTheSky) {
    // Down the middle column, below row 420, every view ray goes into the pit (3 m wide).
    const Pixel deep = toPixel(backdrop.deep);
    int checked = 0;
    for (int y = 420; y < 720; y += 6) {
        for (int x = 632; x <= 648; x += 8) {
            const Pixel p = image.at(x, y);
            ++checked;
            EXPECT_GT(difference(p, background()), 60) << "sky colour in the pit at " << x << "," << y;
            EXPECT_GT(difference(p, toPixel(backdrop.zenith)), 60) << x << "," << y;
            EXPECT_LT(difference(p, deep), 40) << x << "," << y;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(ClosedWorld, FarGroundFadesIntoTheFogAndTheSkyIsTheBackdrops) {
    ASSERT_GT(backdrop.fogEnd, backdrop.fogStart);
    const Pixel fog = toPixel(backdrop.horizon);
    int farRows = 0;
    for (int y = 0; y < 360; ++y) {
        const double below = -elevationOfRow(y);
        const double distance = below > 0.0 ? kHeight / std::sin(below * M_PI / 180.0) : 1e9;
        if (distance < backdrop.fogEnd * 1.1 || distance > 320.0) {
            continue; // not yet all fog, or past the floor's far end
        }
        ++farRows;
        for (int x = 300; x <= 560; x += 40) {
            EXPECT_LE(difference(image.at(x, y), fog), 8) << "far floor at " << x << "," << y;
            EXPECT_GT(difference(image.at(x, y), background()), 20) << "clear colour at " << x << "," << y;
        }
    }
    EXPECT_GE(farRows, 3);

    // The top row looks 10 degrees up: between the haze and the zenith, not the clear colour.
    ASSERT_NEAR(elevationOfRow(0), 10.0, 0.5);
    for (int x = 0; x < 1280; x += 160) {
        const Pixel p = image.at(x, 0);
        EXPECT_GT(difference(p, background()), 15) << "plain clear colour at the top, x " << x;
        EXPECT_GT(p.b, p.r) << "still a sky, x " << x;
    }
    // A near floor is its own colour, not fog: the fog closes the distance only.
    const Pixel near = image.at(200, 700);
    EXPECT_GT(difference(near, fog), 40);
}

} // namespace
#endif
