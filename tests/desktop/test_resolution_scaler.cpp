// The scene's resolution follows the frame times: down while frames come late, back up
// after a calm stretch, and a device that cannot hold a step waits longer each time
// before trying it again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/MainLoop.h"

namespace {

using platform::desktop::ResolutionScaler;

constexpr double kOnTime = 1.0 / 60.0;
constexpr double kLate = 1.0 / 30.0;

void run(ResolutionScaler& scaler, double seconds, double frameTime) {
    for (double t = 0.0; t < seconds; t += frameTime) {
        scaler.frameTook(frameTime);
    }
}

TEST(ResolutionScaler, FastDeviceStaysAtFullResolution) {
    ResolutionScaler scaler;
    run(scaler, 60.0, kOnTime);
    EXPECT_EQ(scaler.scale(), 1.0f);
    EXPECT_EQ(scaler.screenShare(), 1.0f);
    // A 120 Hz display, and single hitches among frames on time, change nothing either.
    run(scaler, 10.0, 1.0 / 120.0);
    for (int i = 0; i < 600; ++i) {
        scaler.frameTook(i % 10 == 0 ? kLate : kOnTime);
    }
    EXPECT_EQ(scaler.scale(), 1.0f);
}

// Down through the steps: first the scene gets fewer pixels, the screen keeping its own;
// then the screen too, the scene staying at its smallest.
TEST(ResolutionScaler, SlowDeviceStepsDownToTheLowestAndStaysThere) {
    ResolutionScaler scaler;
    // Pixels filled a frame, as shares of the full buffer: the screen's (HUD, the scene
    // spread over it) and the scene's own.
    auto filled = [&] {
        const float screen = scaler.screenShare() * scaler.screenShare();
        return screen + screen * scaler.scale() * scaler.scale();
    };
    float before = filled();
    for (std::size_t step = 1; step < ResolutionScaler::kSteps.size(); ++step) {
        run(scaler, ResolutionScaler::kWindow * kLate, kLate);
        ASSERT_EQ(scaler.step(), static_cast<int>(step));
        EXPECT_LT(filled(), before) << "step " << step;
        before = filled();
        EXPECT_GE(scaler.scale() * scaler.screenShare(), 0.34f) << "the scene no smaller than its smallest";
        EXPECT_TRUE(scaler.screenShare() == 1.0f || scaler.scale() * scaler.screenShare() < 0.36f)
            << "the screen shrinks only once the scene is at its smallest";
    }
    run(scaler, 30.0, kLate);
    EXPECT_EQ(scaler.step(), static_cast<int>(ResolutionScaler::kSteps.size()) - 1);
    EXPECT_LT(scaler.screenShare(), 0.6f);
}

// A slow device that also stalls now and then (a long frame every 20): the stalls are left
// out, the late frames between them still step it down.
TEST(ResolutionScaler, SlowDeviceWithStallsStillStepsDown) {
    ResolutionScaler scaler;
    for (int i = 0; i < 10 * ResolutionScaler::kWindow; ++i) {
        scaler.frameTook(i % 20 == 19 ? 0.4 : 0.1);
    }
    EXPECT_GE(scaler.step(), 5);
}

// A device that holds 60 at step 2 and not at step 1: the tries of step 1 come further
// and further apart, and a load's long frame counts for nothing.
TEST(ResolutionScaler, TriesUpAgainWithLongerAndLongerWaits) {
    ResolutionScaler scaler;
    std::function<double()> frameTime = [&] { return scaler.step() < 2 ? kLate : kOnTime; };
    std::vector<double> tries;
    double now = 0.0;
    int before = scaler.step();
    while (now < 60.0) { // before the waits reach their longest
        const double t = frameTime();
        scaler.frameTook(t);
        now += t;
        if (scaler.step() < before) {
            tries.push_back(now);
        }
        before = scaler.step();
    }
    ASSERT_GE(tries.size(), 4u);
    for (std::size_t i = 2; i < tries.size(); ++i) {
        EXPECT_GT(tries[i] - tries[i - 1], (tries[i - 1] - tries[i - 2]) * 1.5) << "try " << i;
    }
    EXPECT_LE(scaler.wait(), ResolutionScaler::kLongestWait);
    EXPECT_GE(scaler.step(), 1);

    ResolutionScaler loading;
    loading.frameTook(2.0);
    run(loading, 0.4, kOnTime);
    EXPECT_EQ(loading.scale(), 1.0f);
}

// Once the device gets faster (a lighter level), the scene comes back to full resolution.
TEST(ResolutionScaler, ComesBackUpWhenFramesKeepTime) {
    ResolutionScaler scaler;
    run(scaler, 12.0, kLate);
    ASSERT_LT(scaler.screenShare(), 1.0f);
    run(scaler, 40.0, kOnTime);
    EXPECT_EQ(scaler.scale(), 1.0f);
    EXPECT_EQ(scaler.screenShare(), 1.0f);
}

} // namespace
