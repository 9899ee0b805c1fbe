// The frame meter: a second of frames by their own durations, and its lines
// drawn on top of the picture when asked for.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <string>

#include "../platform/TestSupport.h"
#include "DesktopTestSupport.h"
#include "PngReader.h"
#include "platform/desktop/FrameMeter.h"

namespace {

using platform::desktop::FrameMeter;
using platform::desktop::FrameSample;

FrameSample frameOf(double seconds, double game = 0.0) {
    FrameSample s;
    s.frame = seconds;
    s.game = game;
    s.bot = game / 2;
    s.physics = game / 4;
    s.draw = 0.003;
    s.drawCalls = 42;
    s.stateChanges = 17;
    s.drawWidth = 960;
    s.drawHeight = 540;
    return s;
}

TEST(FrameMeter, ShowsTheLastSecondsRateWorstFrameAndWhereTheTimeWent) {
    FrameMeter meter;
    EXPECT_TRUE(meter.lines().empty());
    // A slow frame, then a second and more of steady 60 a second: the slow one leaves the window.
    meter.add(frameOf(0.25, 0.2));
    for (int i = 0; i < 30; ++i) {
        meter.add(frameOf(1.0 / 60.0, 0.001));
    }
    auto lines = meter.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("worst 250.0 ms"), std::string::npos) << lines[0];
    for (int i = 0; i < 60; ++i) {
        meter.add(frameOf(1.0 / 60.0, 0.001));
    }
    lines = meter.lines();
    EXPECT_EQ(lines[0], "60 fps   worst 16.7 ms");
    EXPECT_EQ(lines[1], "game 1.00  bot 0.50  physics 0.25  draw 3.00 ms");
    EXPECT_EQ(lines[2], "42 draw calls   17 state changes   960x540");
    // Thirty frames a second.
    for (int i = 0; i < 40; ++i) {
        meter.add(frameOf(1.0 / 30.0, 0.02));
    }
    EXPECT_EQ(meter.lines()[0], "30 fps   worst 33.3 ms");
}

TEST(FrameMeter, TheOptionDrawsItOnTopOfThePicture) {
    // The same frame of the menu with and without it: only the meter's plate at the top differs.
    const auto shot = [](const std::string& name, bool meter) {
        const std::string png = (testing_support::freshFolder("frame-meter") / (name + ".png")).string();
        const desktop_test::GameRun run =
            desktop_test::runGame("--screenshot " + png + " --scene 0 --frames 20 --size 640x360" +
                                  (meter ? " --frame-meter" : ""));
        EXPECT_EQ(run.status, 0) << run.output;
        return png_test::readFile(png);
    };
    const png_test::Image plain = shot("plain", false);
    const png_test::Image metered = shot("metered", true);
    ASSERT_EQ(plain.width, metered.width);
    int changedTop = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(plain.width) +
                                       static_cast<std::size_t>(x));
            const bool differs = plain.rgb[i] != metered.rgb[i] || plain.rgb[i + 1] != metered.rgb[i + 1] ||
                                 plain.rgb[i + 2] != metered.rgb[i + 2];
            const bool top = y < plain.height / 4;
            if (differs) {
                ++(top ? changedTop : changedElsewhere);
            }
        }
    }
    EXPECT_GT(changedTop, 3000) << "the plate and its lines";
    EXPECT_EQ(changedElsewhere, 0);
}

} // namespace
#endif
