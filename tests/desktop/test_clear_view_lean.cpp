// The follow camera's lean: the image slides sideways, no faster than its pace,
// to the smallest lean that takes what the fight is about out from under a
// thumb, and home again once nothing is covered. The view here is a plain
// projection (a point at depth 1 lands on the screen at its own x and y), so
// each case reads in screen units.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/desktop/ClearViewLean.h"

namespace {

using platform::Vec2;
using platform::Vec3;
using platform::desktop::ClearViewLean;
using platform::desktop::ScreenArea;

constexpr float kFrame = 1.0f / 60.0f;

// Divides by depth: in front of the eye at z > 0, behind it at z < 0.
glm::mat4 plainView() {
    glm::mat4 m(1.0f);
    m[2][3] = 1.0f;
    m[3][3] = 0.0f;
    return m;
}

Vec2 leanedAt(const ClearViewLean& lean, Vec3 point) {
    const glm::vec4 clip = lean.applied(plainView()) * glm::vec4(point, 1.0f);
    return Vec2(clip.x, clip.y) / clip.w;
}

// The right-hand column: most of the height of the right fifth, to the edge.
const ScreenArea kColumn{{0.6f, -1.0f}, {0.98f, 0.5f}};

void play(ClearViewLean& lean, const std::vector<Vec3>& watched, float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) {
        lean.update(plainView(), watched, {kColumn}, kFrame);
    }
}

TEST(ClearViewLean, SlidesAtItsPaceToTheSmallestLeanThatClearsAndBackHome) {
    struct Case {
        const char* what;
        Vec3 point;
        float settlesAt; // the lean it comes to rest at
    };
    const Case cases[] = {
        {"just inside the column's edge: a small lean", {0.65f, 0.0f, 1.0f}, -0.1f},
        {"deep in the column: a long one", {0.85f, 0.0f, 1.0f}, -0.3f},
        {"above the column: none", {0.85f, 0.8f, 1.0f}, 0.0f},
        {"behind the eye: none", {-0.8f, 0.0f, -1.0f}, 0.0f},
        {"off the screen as framed: none", {1.3f, 0.0f, 1.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        ClearViewLean lean;
        float before = lean.lean();
        for (int frame = 0; frame < 120; ++frame) {
            lean.update(plainView(), {c.point}, {kColumn}, kFrame);
            EXPECT_LE(std::fabs(lean.lean() - before), ClearViewLean::kPace * kFrame + 1e-6f) << c.what;
            before = lean.lean();
        }
        EXPECT_NEAR(lean.lean(), c.settlesAt, 1e-4f) << c.what;
        if (c.point.z > 0.0f && std::fabs(c.point.x) <= 1.0f) {
            const Vec2 at = leanedAt(lean, c.point);
            EXPECT_FALSE(at.x >= kColumn.min.x - ClearViewLean::kMargin && at.y <= kColumn.max.y) << c.what;
        }
        play(lean, {}, 2.0f);
        EXPECT_EQ(lean.lean(), 0.0f) << c.what << ": home once nothing is covered";
    }
}

TEST(ClearViewLean, CoversTheFewestItCanAndStartsAfreshAfterAGap) {
    // One point in the column, one just right of the stick: any lean left enough to
    // clear the first puts the second under the stick, and a lean right does not
    // clear the first, so trading one for the other is not worth leaving home for.
    const ScreenArea stick{{-0.98f, -1.0f}, {-0.6f, -0.3f}};
    const std::vector<Vec3> twoSides{{0.7f, 0.0f, 1.0f}, {-0.55f, -0.5f, 1.0f}};
    ClearViewLean lean;
    for (float t = 0.0f; t < 2.0f; t += kFrame) {
        lean.update(plainView(), twoSides, {kColumn, stick}, kFrame);
    }
    EXPECT_EQ(lean.lean(), 0.0f);
    // Without the stick in the way it leans to clear the column.
    play(lean, twoSides, 2.0f);
    EXPECT_NEAR(lean.lean(), -0.15f, 1e-4f);

    // A pause longer than a moment (a scene change, a paused game) starts from no lean.
    lean.update(plainView(), {{0.7f, 0.0f, 1.0f}}, {kColumn}, ClearViewLean::kLongestGap * 2.0f);
    EXPECT_EQ(lean.lean(), 0.0f);
    play(lean, {{0.7f, 0.0f, 1.0f}}, 1.0f);
    lean.update(plainView(), {{0.7f, 0.0f, 1.0f}}, {kColumn}, -1.0f);
    EXPECT_EQ(lean.lean(), 0.0f) << "time running backwards: a new world";
}

} // namespace
