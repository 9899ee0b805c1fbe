// World transforms of nested objects: right at any depth, and up to date after any change.
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "TestSupport.h"
#include "platform/World.h"

using namespace platform;

namespace {

// Each link sits 1 m along its parent's x axis, turned 30 degrees about y and
// scaled by `scale` on every axis, so every level changes all three world values.
std::string chainScene(int depth, float scale) {
    // Opening text grows forwards while the closing brackets are kept apart, to be added after the
    // innermost link. For a depth of 2, `open` holds L0 up to its "children" list and then all of
    // L1, and `close` holds one "]}" that ends L0's list and object.
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"name": "L)" + std::to_string(i) +
                R"(", "position": [1, 0, 0], "rotation": [0, 30, 0], "scale": [)" + std::to_string(scale) +
                ", " + std::to_string(scale) + ", " + std::to_string(scale) + "]";
        // The last link gets no "children" key and closes itself, which leaves one "]}" for each
        // link above it.
        if (i + 1 < depth) {
            open += R"(, "children": [)";
            close = "]}" + close;
        } else {
            open += "}";
        }
    }
    return R"({"objects": [)" + open + close + "]}";
}

// The same chain worked out link by link in double precision.
struct Expected {
    glm::dvec3 position{0.0};
    // GLM's constructor takes w first, so this is the identity rotation.
    glm::dquat rotation{1.0, 0.0, 0.0, 0.0};
    glm::dvec3 scale{1.0};
};
Expected expectedEnd(int depth, double scale) {
    const glm::dquat turn = glm::angleAxis(glm::radians(30.0), glm::dvec3(0, 1, 0));
    Expected e;
    for (int i = 0; i < depth; ++i) {
        // The step is taken with the rotation and scale of the links above, so it must come before
        // this link's own turn and scale are added. With a scale of 1.5 the first link lands at
        // (1, 0, 0), and the second adds 1.5 * (0.866, 0, -0.5), ending at about (2.299, 0,
        // -0.75).
        e.position += e.rotation * (e.scale * glm::dvec3(1, 0, 0));
        e.rotation = e.rotation * turn;
        e.scale *= scale;
    }
    return e;
}

// Follows the first child down, which is enough because each link of the chain has at most one.
// The result is null if L0 was not found.
GameObject* deepest(World& world) {
    GameObject* o = world.find("L0");
    while (o && !o->children().empty()) {
        o = o->children().front();
    }
    return o;
}

void expectNear(Vec3 actual, glm::dvec3 expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(Transforms, ADeepChainLoadsWithTheRightWorldPoseAtItsEnd) {
    constexpr int kDepth = 2000;
    const std::string path = testing_support::writeTempFile("chain.json", chainScene(kDepth, 1.0f));
    World world;
    world.loadSceneFileNow(path);
    world.runFrame(testing_support::kFrame);
    GameObject* end = deepest(world);
    ASSERT_NE(end, nullptr);
    // Appended, not `"L" + std::to_string(...)`: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
    std::string endName = "L";
    endName += std::to_string(kDepth - 1);
    ASSERT_EQ(end->name(), endName);
    const Expected e = expectedEnd(kDepth, 1.0);
    // Single precision over 2,000 links: within a centimetre.
    expectNear(end->transform().position(), e.position, 1e-2, "deepest position");
    const Quat r = end->transform().rotation();
    EXPECT_NEAR(std::abs(glm::dot(glm::dquat(r.w, r.x, r.y, r.z), e.rotation)), 1.0, 1e-5);
}

TEST(Transforms, AChangeAnywhereReachesEveryLinkBelowIt) {
    constexpr int kDepth = 12;
    const std::string path = testing_support::writeTempFile("chain.json", chainScene(kDepth, 1.5f));
    World world;
    world.loadSceneFileNow(path);
    GameObject* end = deepest(world);
    const Expected before = expectedEnd(kDepth, 1.5);
    // Read before any frame has run: the values must be right straight after loading.
    expectNear(end->transform().position(), before.position, 1e-2, "as loaded");
    expectNear(end->transform().lossyScale(), before.scale, 1e-2, "as loaded");

    GameObject* root = world.find("L0");
    // The root was loaded at (1, 0, 0), so this moves the chain by (9, 5, 0) without turning or
    // scaling it.
    root->transform().setPosition({10, 5, 0});
    expectNear(end->transform().position(), before.position + glm::dvec3(9, 5, 0), 1e-2, "root moved");

    // Rescaling a middle link stretches every step below it.
    GameObject* middle = root;
    // Five steps down from L0 lead to L5, with the six links L6 to L11 below it.
    for (int i = 0; i < 5; ++i) {
        middle = middle->children().front();
    }
    const Vec3 middleAt = middle->transform().position();
    middle->transform().setLocalScale({3.0f, 3.0f, 3.0f});
    // The six lower links form the same chain seen from L5's own space. Multiplying by L5's world
    // scale, now 3 * 1.5^5 or about 22.78, and then turning by its world rotation gives the offset
    // in the world.
    Expected below = expectedEnd(kDepth - 6, 1.5);
    const Quat turn = middle->transform().rotation();
    const glm::dvec3 rest = glm::dquat(turn.w, turn.x, turn.y, turn.z) *
                            (glm::dvec3(middle->transform().lossyScale()) * below.position);
    expectNear(end->transform().position(), glm::dvec3(middleAt) + rest, 1e-2, "middle rescaled");

    // A world position set on the end is kept through its parents' cached values.
    end->transform().setPosition({1, 2, 3});
    expectNear(end->transform().position(), glm::dvec3(1, 2, 3), 1e-3, "end placed");
    world.runFrame(testing_support::kFrame);
    expectNear(end->transform().position(), glm::dvec3(1, 2, 3), 1e-3, "after a frame");
}

TEST(Transforms, WhatPhysicsMovesTakesItsChildrenAlong) {
    World world;
    GameObject& body = world.createObject("Body");
    body.transform().setPosition({0, 5, 0});
    body.addCollider(ShapeDesc{ShapeType::Sphere, {}, {}, 0.5f});
    body.addRigidBody();
    GameObject& child = world.createObject("Child", &body);
    child.transform().setLocalPosition({0, 1, 0});
    world.addToScene(body);
    const Vec3 before = child.transform().position();
    testing_support::runFrames(world, 10, 0.02);
    const Vec3 fallen = body.transform().position();
    // Ten steps of 0.02 s make 0.2 s of falling, about 0.2 m at 9.81 m/s², so the limit of 0.1 m
    // leaves room for the integration method.
    EXPECT_LT(fallen.y, 4.9f);
    expectNear(child.transform().position(), glm::dvec3(fallen) + glm::dvec3(0, 1, 0), 1e-5, "child");
    EXPECT_LT(child.transform().position().y, before.y);
}

} // namespace
