// A camera on screens of every shape: at 16:9 or wider it draws as authored;
// narrower, it keeps its share of the 16:9 width at its focus distance, first
// by widening up to its widest angle, then by drawing the eye farther back.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>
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

namespace {

using platform::desktop::drawnViewFor;
using platform::desktop::viewProjectionFor;

// Where a world point lands on a screen of `aspect`, in normalised device units.
platform::Vec2 onScreen(const platform::Camera& camera, platform::Vec3 eye, const platform::Quat& rotation,
                        float aspect, platform::Vec3 point) {
    const glm::vec4 clip = viewProjectionFor(camera, eye, rotation, aspect) * glm::vec4(point, 1.0f);
    return platform::Vec2(clip.x, clip.y) / clip.w;
}

TEST(CameraFraming, AFollowCameraDrawsItsTargetLeftOfCentreAndUprightLooksFurtherDown) {
    platform::Camera camera;
    camera.fieldOfView = 60.0f;
    camera.keepWidth = 0.65f;
    camera.focusDistance = 8.6f;
    const platform::Vec3 eye{0.0f, 5.0f, -7.0f};
    const platform::Quat pitched = glm::angleAxis(glm::radians(32.0f), platform::Vec3(1, 0, 0));
    const platform::Vec3 looked = eye + pitched * platform::Vec3(0, 0, camera.focusDistance);
    for (const float aspect : {kReferenceAspect, 2400.0f / 1080.0f}) {
        const platform::Vec2 at = onScreen(camera, eye, pitched, aspect, looked);
        EXPECT_LT(at.x, -0.05f) << aspect << ": left of centre, room ahead";
        EXPECT_GT(at.y, 0.0f) << aspect << ": a little above the middle, clear of the stick";
        EXPECT_EQ(drawnViewFor(camera, eye, pitched, aspect).eye, eye) << "drawn from the camera's place";
    }
    // Upright the eye is tipped down about what it looks at: the horizon leaves the top.
    const auto upright = drawnViewFor(camera, eye, pitched, 1080.0f / 2400.0f);
    const platform::Vec3 forward = upright.rotation * platform::Vec3(0, 0, 1);
    EXPECT_LT(forward.y, (pitched * platform::Vec3(0, 0, 1)).y - 0.1f);
    const platform::Vec2 target = onScreen(camera, eye, pitched, 1080.0f / 2400.0f, looked);
    EXPECT_NEAR(target.x, -0.1f, 0.02f);
    EXPECT_NEAR(target.y, 0.0f, 0.02f) << "still in the middle of the tall screen";
    // A camera that keeps no width (a menu's) draws exactly as authored.
    camera.keepWidth = 0.0f;
    const auto plain = drawnViewFor(camera, eye, pitched, 1080.0f / 2400.0f);
    EXPECT_EQ(plain.eye, eye);
    EXPECT_EQ(plain.shift, platform::Vec2(0.0f));
    EXPECT_NEAR(onScreen(camera, eye, pitched, kReferenceAspect, looked).x, 0.0f, 1e-4f);
}

} // namespace
