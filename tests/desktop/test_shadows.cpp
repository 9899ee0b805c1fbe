// Where blob shadows fall: on the highest surface under a figure's feet that is
// not above them, fainter and wider the higher the figure, none over a pit.
#if FISTFALL_HAS_DESKTOP
#include <gtest/gtest.h>

#include <optional>

#include "platform/desktop/Shadows.h"

namespace {

using namespace platform::desktop;
using platform::Vec2;
using platform::Vec3;

TEST(BlobShadows, FallOnTheSurfaceUnderTheFeet) {
    // A floor with a pit from x 4 to 6, a crate on it and a ledge overhead.
    const std::vector<ShadowSurface> surfaces{
        {{-10, -2, -5}, {4, 0, 5}},        // floor west of the pit
        {{6, -2, -5}, {20, 0, 5}},         // floor east of it
        {{-3, 0, -1}, {-1, 1, 1}},         // a crate 1 m high
        {{8, 3.5f, -5}, {12, 3.8f, 5}},    // a ledge above the east floor
        {{-10, 0.01f, 2}, {10, 0.01f, 3}}, // a quay drawn as a plane just over the floor
    };
    struct Case {
        const char* what;
        Vec3 feet;
        std::optional<float> surface; // none: no shadow
        float strength;
    };
    const std::vector<Case> cases{
        {"standing on the floor", {0, 0, 0}, 0.0f, 1.0f},
        {"feet sunk a little into the floor", {0, -0.2f, 0}, 0.0f, 1.0f},
        {"standing on the crate", {-2, 1, 0}, 1.0f, 1.0f},
        {"jumping over the crate", {-2, 2, 0}, 1.0f, 0.75f},
        {"under the ledge, on the floor", {10, 0, 0}, 0.0f, 1.0f},
        {"on the quay plane", {0, 0.01f, 2.5f}, 0.01f, 1.0f},
        {"over the pit", {5, 0, 0}, std::nullopt, 0.0f},
        {"falling into the pit", {5, -3, 0}, std::nullopt, 0.0f},
        {"past the level's end", {30, 0, 0}, std::nullopt, 0.0f},
        {"too high above the floor", {0, kShadowReach + 0.1f, 0}, std::nullopt, 0.0f},
    };
    for (const Case& c : cases) {
        const auto shadows = placeBlobShadows({ShadowCaster{c.feet, Vec2(0.7f), 30.0f}}, surfaces);
        if (!c.surface) {
            EXPECT_TRUE(shadows.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(shadows.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(shadows[0].centre.y, *c.surface) << c.what;
        EXPECT_FLOAT_EQ(shadows[0].centre.x, c.feet.x) << c.what;
        EXPECT_FLOAT_EQ(shadows[0].centre.z, c.feet.z) << c.what;
        EXPECT_NEAR(shadows[0].strength, c.strength, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(shadows[0].yaw, 30.0f) << c.what;
    }
}

TEST(BlobShadows, AreWiderThanTheFigureAndGrowWithHeight) {
    const std::vector<ShadowSurface> floor{{{-10, -1, -10}, {10, 0, 10}}};
    const auto standing = placeBlobShadows({ShadowCaster{{0, 0, 0}, Vec2(0.8f, 1.5f), 0.0f}}, floor);
    const auto leaping = placeBlobShadows({ShadowCaster{{0, 2, 0}, Vec2(0.8f, 1.5f), 0.0f}}, floor);
    ASSERT_EQ(standing.size(), 1u);
    ASSERT_EQ(leaping.size(), 1u);
    EXPECT_GT(standing[0].size.x, 0.8f);
    EXPECT_GT(standing[0].size.y, 1.5f);
    EXPECT_FLOAT_EQ(standing[0].size.y / standing[0].size.x, 1.5f / 0.8f) << "keeps the figure's footprint";
    EXPECT_GT(leaping[0].size.x, standing[0].size.x);
    EXPECT_LT(leaping[0].strength, standing[0].strength);
    // One shadow per figure, in order.
    const auto two = placeBlobShadows(
        {ShadowCaster{{1, 0, 0}}, ShadowCaster{{50, 0, 0}}, ShadowCaster{{-1, 0, 0}}}, floor);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FLOAT_EQ(two[0].centre.x, 1.0f);
    EXPECT_FLOAT_EQ(two[1].centre.x, -1.0f);
}

} // namespace
#endif
