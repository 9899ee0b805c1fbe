// Closed shapes drawn by the built game show their outer faces: the top and the near
// side of a box, a cylinder and a sphere are shaded as an open plane facing the same
// way (a plane shows both sides), never as the inside of the shape's far faces. Catches
// a shape wound the wrong way round once far faces are skipped. The back row is placed
// mirrored (a negative scale turns a shape's winding round) or carried by a body (drawn
// as it is, not merged with the still world), so both ways of drawing keep their outer
// faces, however the shape is placed. Needs a display (CI
// runs it under xvfb-run); skipped without one.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "DesktopTestSupport.h"
#include "PngReader.h"
#include "platform/Components.h"
#include "platform/desktop/CameraFraming.h"

namespace {

using platform::Vec3;
using Pixel = png_test::Image::Pixel;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

int difference(Pixel a, Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class ClosedShapes : public ::testing::Test {
  protected:
    png_test::Image image;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run the screenshot test under xvfb-run -a";
        }
        desktop_test::SceneShot shot = desktop_test::shootTestScene("closed_shapes.json");
        ASSERT_TRUE(shot.failure.empty()) << shot.failure;
        image = std::move(shot.image);
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
    }
    // The pixel a world point lands on, through the fixture's camera.
    Pixel at(Vec3 point) const {
        platform::Camera camera;
        camera.fieldOfView = 60.0f;
        const glm::mat4 toClip = platform::desktop::viewProjectionFor(camera, Vec3(0, 4, -9),
                                                                      platform::quatFromEuler(Vec3(25, 0, 0)),
                                                                      static_cast<float>(kWidth) / kHeight);
        const glm::vec4 clip = toClip * glm::vec4(point, 1.0f);
        const int x = static_cast<int>(std::lround((clip.x / clip.w + 1.0f) * 0.5f * kWidth));
        const int y = static_cast<int>(std::lround((1.0f - clip.y / clip.w) * 0.5f * kHeight));
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "off screen: " << x << "," << y;
        return image.at(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
    }
};

TEST_F(ClosedShapes, ShowTheirOuterFacesLitAsAnOpenPlaneFacingTheSameWay) {
    const Pixel up = at(Vec3(3.5f, 2.0f, 0.0f));     // the deck's middle, facing up
    const Pixel toEye = at(Vec3(6.5f, 1.0f, -1.0f)); // the upright board's, facing the eye's side
    ASSERT_GT(difference(up, toEye), 20) << "the fixture's two facings must read apart";
    struct Face {
        const char* name;
        Vec3 point;
        Pixel expected;
    };
    const Face faces[] = {
        {"box top", {-3.0f, 2.0f, 0.0f}, up},
        {"box front", {-3.0f, 1.0f, -1.0f}, toEye},
        {"cylinder top", {0.0f, 2.0f, 0.0f}, up},
        {"cylinder front", {0.0f, 1.0f, -1.0f}, toEye},
        {"sphere top", {-6.0f, 2.0f, 0.0f}, up},
        {"sphere front", {-6.0f, 1.0f, -1.0f}, toEye},
        // The back row shows its tops over the front row.
        {"mirrored box top", {-3.0f, 2.0f, 4.0f}, up},
        {"mirrored cylinder top", {0.0f, 2.0f, 4.0f}, up},
        {"carried box top", {3.0f, 2.0f, 4.0f}, up},
        {"carried mirrored box top", {6.0f, 2.0f, 4.0f}, up},
    };
    for (const Face& face : faces) {
        const Pixel p = at(face.point);
        EXPECT_LE(difference(p, face.expected), 10)
            << face.name << ": " << p.r << "," << p.g << "," << p.b << " against " << face.expected.r << ","
            << face.expected.g << "," << face.expected.b;
    }
}

} // namespace
#endif
