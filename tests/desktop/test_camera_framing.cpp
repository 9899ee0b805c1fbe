// A camera on screens of every shape: at 16:9 or wider it draws as authored;
// narrower, it keeps its share of the 16:9 width at its focus distance, first
// by widening up to its widest angle, then by drawing the eye farther back.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/desktop/CameraFraming.h"

namespace {

using platform::desktop::framingFor;
using platform::desktop::kReferenceAspect;

// Half the width the framing shows at the focus distance, measured from the eye.
float halfWidthAtFocus(const platform::Camera& c, float aspect) {
    const auto f = framingFor(c, aspect);
    return (c.focusDistance + f.pullBack) * std::tan(glm::radians(f.fieldOfView) * 0.5f) * aspect;
}

TEST(CameraFraming, KeepsItsShareOfTheWideViewOnNarrowScreens) {
    platform::Camera camera;
    camera.fieldOfView = 60.0f;
    camera.keepWidth = 0.65f;
    camera.maxFieldOfView = 90.0f;
    camera.focusDistance = 8.6f;
    const float wide = halfWidthAtFocus(camera, kReferenceAspect);
    struct Case {
        const char* what;
        float aspect;
        bool widened, pulledBack;
    };
    const Case cases[] = {
        {"16:9", kReferenceAspect, false, false},           {"ultra-wide", 2400.0f / 1080.0f, false, false},
        {"4:3, enough already", 4.0f / 3.0f, false, false}, {"square", 1.0f, true, false},
        {"a phone upright", 1080.0f / 2400.0f, true, true},
    };
    for (const Case& c : cases) {
        const auto f = framingFor(camera, c.aspect);
        EXPECT_EQ(f.fieldOfView > 60.0f, c.widened) << c.what;
        EXPECT_LE(f.fieldOfView, 90.0f) << c.what;
        EXPECT_EQ(f.pullBack > 0.0f, c.pulledBack) << c.what;
        if (c.widened) {
            EXPECT_NEAR(halfWidthAtFocus(camera, c.aspect), 0.65f * wide, 1e-3f) << c.what;
        } else {
            EXPECT_EQ(f.fieldOfView, 60.0f) << c.what;
        }
    }
    camera.keepWidth = 0.0f;
    const auto off = framingFor(camera, 0.45f);
    EXPECT_EQ(off.fieldOfView, 60.0f) << "a camera that keeps no width draws as authored";
    EXPECT_EQ(off.pullBack, 0.0f);
}

} // namespace
