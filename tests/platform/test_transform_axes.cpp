// Turning about and moving along a transform's own axes, whatever it already faces.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/World.h"

using namespace platform;

namespace {

void expectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_LT(glm::distance(actual, expected), 1e-5f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST(TransformAxes, ATurnAndAMoveFollowTheOwnAxesNotTheWorlds) {
    World world;
    GameObject& parent = world.createObject("Parent");
    parent.transform().setEulerAngles({0.0f, 180.0f, 0.0f}); // faces -z
    GameObject& body = world.createObject("Body", &parent);
    body.transform().setPosition({1.0f, 2.0f, 3.0f});
    body.transform().setRotation(quatFromYaw(90.0f)); // faces +x in the world
    expectNear(body.transform().forward(), {1.0f, 0.0f, 0.0f}, "facing before");

    // A pitch of -30 degrees about its own right axis tilts its forward up.
    body.transform().rotateLocal({-30.0f, 0.0f, 0.0f});
    const float c = std::cos(30.0f * kDegreesToRadians);
    const float s = std::sin(30.0f * kDegreesToRadians);
    expectNear(body.transform().forward(), {c, s, 0.0f}, "tilted forward");
    expectNear(body.transform().right(), {0.0f, 0.0f, -1.0f}, "its own right axis stays put");

    body.transform().translateLocal({0.0f, 0.0f, 2.0f});
    expectNear(body.transform().position(), Vec3(1.0f, 2.0f, 3.0f) + 2.0f * Vec3(c, s, 0.0f),
               "along forward");
    body.transform().translateLocal({0.0f, 1.0f, 0.0f});
    expectNear(body.transform().position(),
               Vec3(1.0f, 2.0f, 3.0f) + 2.0f * Vec3(c, s, 0.0f) + Vec3(-s, c, 0.0f), "along its own up");

    // A yaw about its own up axis, then the inverse turns, bring the facing back.
    body.transform().rotateLocal({0.0f, 90.0f, 0.0f});
    expectNear(body.transform().forward(), {0.0f, 0.0f, -1.0f}, "yawed about the tilted up");
    body.transform().rotateLocal({0.0f, -90.0f, 0.0f});
    body.transform().rotateLocal({30.0f, 0.0f, 0.0f});
    expectNear(body.transform().forward(), {1.0f, 0.0f, 0.0f}, "turned back");
}

} // namespace
