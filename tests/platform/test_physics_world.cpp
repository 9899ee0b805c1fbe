#include "platform/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using platform::BodyDesc;
using platform::ColliderKey;
using platform::PhysicsEvent;
using platform::PhysicsHandle;
using platform::PhysicsWorld;
using platform::Pose;
using platform::ShapeDesc;
using platform::ShapeType;
using Kind = platform::PhysicsEventKind;

// Seconds per step. Many expected values follow from it: 50 steps are one second, and a speed of
// 15 covers 0.3 units a step.
constexpr float kStep = 0.02f;

// Leaves the rotation as a default Pose has it.
Pose at(glm::vec3 position) {
    Pose pose;
    pose.position = position;
    return pose;
}

// size is the full edge length, not half of it: a box 1 high centred at y = -0.5 has its top at 0.
// The centre is an offset within the collider and is scaled with it.
ShapeDesc box(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f)) {
    ShapeDesc s;
    s.type = ShapeType::Box;
    s.size = size;
    s.center = center;
    return s;
}

ShapeDesc sphere(float radius) {
    ShapeDesc s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    return s;
}

ShapeDesc capsule(float radius, float height, int direction) {
    ShapeDesc s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

// For colliders that tests move through setPose and that gravity must leave alone.
BodyDesc kinematicBody() {
    BodyDesc b;
    b.kinematic = true;
    return b;
}

// The one event of the last step between two keys (either order), if any.
std::optional<PhysicsEvent> eventFor(const PhysicsWorld& world, ColliderKey x, ColliderKey y) {
    std::optional<PhysicsEvent> found;
    for (const PhysicsEvent& e : world.events()) {
        if ((e.a == x && e.b == y) || (e.a == y && e.b == x)) {
            // A pair may have one event per step at most. A second one is recorded as a failure,
            // and the search goes on with the later event.
            EXPECT_FALSE(found.has_value()) << "two events for one pair in one step";
            found = e;
        }
    }
    return found;
}

// An empty result means that the step reported nothing for the pair, which lets tests compare
// silence and events in one expression.
std::optional<Kind> kindFor(const PhysicsWorld& world, ColliderKey x, ColliderKey y) {
    const auto e = eventFor(world, x, y);
    return e ? std::optional<Kind>(e->kind) : std::nullopt;
}

// A static floor whose top face is at y = 0.
PhysicsHandle addFloor(PhysicsWorld& world, ColliderKey key) {
    // One unit thick and centred half a unit down, so it fills y from -1 to 0. The last two
    // arguments make it solid and enabled.
    return world.addCollider(key, box({40.0f, 1.0f, 40.0f}), glm::vec3(1.0f), at({0.0f, -0.5f, 0.0f}), false,
                             true);
}

// All the shapes used reach 0.5 below their centre, so one resting height serves every case.
struct FallCase {
    std::string name;
    ShapeDesc shape;
    ColliderKey bodyKey; // below or above the floor's key, so both party orders are covered
};
// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const FallCase& c, std::ostream* os) {
    *os << c.name;
}

class FallOntoFloor : public ::testing::TestWithParam<FallCase> {};

// Follows one contact through its whole life: no event while falling, a single begin, a stay in
// every later step, one end after the lift and then silence.
TEST_P(FallOntoFloor, BeginsOnceStaysWhileRestingAndEndsWhenLifted) {
    const FallCase& c = GetParam();
    constexpr ColliderKey kFloor = 5;
    PhysicsWorld world;
    addFloor(world, kFloor);
    const PhysicsHandle body =
        world.addBody(c.bodyKey, BodyDesc{}, &c.shape, glm::vec3(1.0f), at({0.0f, 2.0f, 0.0f}), false, true);

    int beginStep = -1;
    // Four seconds in all. The drop of 1.5 takes about 0.55 s, or 28 steps, which leaves most of
    // the run for checking that the resting contact holds.
    for (int i = 0; i < 200; ++i) {
        world.step(kStep);
        const auto e = eventFor(world, c.bodyKey, kFloor);
        if (beginStep < 0) {
            if (e) {
                ASSERT_EQ(e->kind, Kind::ContactBegin) << "step " << i;
                beginStep = i;
            }
        } else {
            // A body at rest must keep reporting. One silent step would look like a lost contact
            // to code that counts begins and ends.
            ASSERT_TRUE(e.has_value()) << "contact flickered off at step " << i;
            ASSERT_EQ(e->kind, Kind::ContactStay) << "step " << i;
        }
        if (e) {
            // The normal points from b towards a: up when the body is a.
            const float expectedUp = e->a == c.bodyKey ? 1.0f : -1.0f;
            EXPECT_NEAR(e->normal.y, expectedUp, 1e-3f);
            EXPECT_NEAR(e->point.y, 0.0f, 0.05f);
        }
    }
    ASSERT_GE(beginStep, 0);
    EXPECT_NEAR(world.pose(body).position.y, 0.5f, 0.02f);
    EXPECT_NEAR(world.velocity(body).y, 0.0f, 0.05f);

    int reported = 0;
    // The body is still reported although it lies at rest, and the fixed floor is not; the pose
    // handed over equals the one read through the handle.
    world.forEachMovedBody([&](ColliderKey key, const Pose& pose) {
        EXPECT_EQ(key, c.bodyKey);
        EXPECT_EQ(pose.position, world.pose(body).position);
        ++reported;
    });
    EXPECT_EQ(reported, 1);

    // A teleport between steps, with the speed cleared so that nothing carries over. The next step
    // finds the shapes apart and sends the end.
    world.setPose(body, at({0.0f, 5.0f, 0.0f}));
    world.setVelocity(body, glm::vec3(0.0f));
    world.step(kStep);
    EXPECT_EQ(kindFor(world, c.bodyKey, kFloor), Kind::ContactEnd);
    world.step(kStep);
    EXPECT_TRUE(world.events().empty());
}

// The floor's key is 5, so 9 and 7 make the body the second party and 2 makes it the first, which
// flips the expected normal.
INSTANTIATE_TEST_SUITE_P(Physics, FallOntoFloor,
                         ::testing::Values(FallCase{"Sphere", sphere(0.5f), 9},
                                           FallCase{"Box", box(glm::vec3(1.0f)), 2},
                                           FallCase{"CapsuleUpright", capsule(0.25f, 1.0f, 1), 7}),
                         [](const auto& info) { return info.param.name; });

// A sphere of radius 0.5 swept along X through a fixed collider; it overlaps
// exactly while its centre x lies in (lo, hi).
struct SweepCase {
    std::string name;
    ShapeDesc fixedShape;
    glm::vec3 fixedScale;
    // The limits are the fixed shape's reach plus the ball's 0.5. For ScaledOffsetBox, scale 2
    // gives a half width of 1 and moves the centre from 0.25 to 0.5, so the box spans -0.5 to 1.5
    // and the limits are -1 and 2. For the sphere scaled by 0.5, 2 and 1, the radius becomes 0.5 x
    // 2 = 1, giving limits of -1.5 and 1.5.
    float lo;
    float hi;
    bool movingKinematic;
    bool fixedKinematic;
    bool movingTrigger;
    bool fixedTrigger;
};
void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerSweep : public ::testing::TestWithParam<SweepCase> {};

// Recomputes the expected event from the position alone and compares it after every step, so a
// late, early, missing or repeated event fails at the x where it happens.
TEST_P(TriggerSweep, EnterStayExitFollowTheOverlap) {
    const SweepCase& c = GetParam();
    constexpr ColliderKey kFixed = 10;
    constexpr ColliderKey kMoving = 20;
    PhysicsWorld world;
    const ShapeDesc ball = sphere(0.5f);
    const BodyDesc kinematic = kinematicBody();
    // Starting at -2.95 and moving by 0.2 keeps every sample at least 0.05 away from the limits
    // used, for example -1.15 then -0.95 around -1. No result hangs on rounding or on what exact
    // touching counts as.
    const Pose start = at({-2.95f, 0.0f, 0.0f});
    // The two ways of adding a fixed shape must behave alike here: a kinematic body and a collider
    // without a body.
    if (c.fixedKinematic) {
        world.addBody(kFixed, kinematic, &c.fixedShape, c.fixedScale, at({}), c.fixedTrigger, true);
    } else {
        world.addCollider(kFixed, c.fixedShape, c.fixedScale, at({}), c.fixedTrigger, true);
    }
    const PhysicsHandle moving =
        c.movingKinematic
            ? world.addBody(kMoving, kinematic, &ball, glm::vec3(1.0f), start, c.movingTrigger, true)
            : world.addCollider(kMoving, ball, glm::vec3(1.0f), start, c.movingTrigger, true);
    // One trigger in the pair is enough for events. Two solids that are both placed or both
    // kinematic report nothing, even while they overlap.
    const bool reports = c.movingTrigger || c.fixedTrigger;

    bool wasInside = false;
    int enters = 0;
    // The last sample is at -2.95 + 31 x 0.2 = 3.25, beyond the largest limit of 2, so each
    // overlap is also seen to end.
    for (int i = 0; i < 32; ++i) {
        const float x = -2.95f + 0.2f * static_cast<float>(i);
        world.setPose(moving, at({x, 0.0f, 0.0f}));
        world.step(kStep);
        const bool inside = x > c.lo && x < c.hi;
        std::optional<Kind> expected;
        if (reports && inside) {
            expected = wasInside ? Kind::TriggerStay : Kind::TriggerEnter;
        } else if (reports && wasInside) {
            expected = Kind::TriggerExit;
        }
        const auto e = eventFor(world, kFixed, kMoving);
        ASSERT_EQ(e ? std::optional<Kind>(e->kind) : std::nullopt, expected) << "x = " << x;
        if (e) {
            // The party with the smaller key comes first, whichever of the two is moving.
            EXPECT_EQ(e->a, kFixed);
            EXPECT_EQ(e->b, kMoving);
        }
        enters += expected == Kind::TriggerEnter;
        wasInside = inside;
    }
    // Guards against limits so wrong that the loop never expected an overlap at all.
    EXPECT_EQ(enters, reports ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerSweep,
    ::testing::Values(SweepCase{"PlacedTriggerThroughPlacedTriggerBox", box(glm::vec3(1.0f)), glm::vec3(1.0f),
                                -1.0f, 1.0f, false, false, true, true},
                      SweepCase{"PlacedTriggerThroughPlacedTriggerSphere", sphere(0.5f), glm::vec3(1.0f),
                                -1.0f, 1.0f, false, false, true, true},
                      SweepCase{"PlacedTriggerThroughLyingCapsule", capsule(0.5f, 2.0f, 0), glm::vec3(1.0f),
                                -1.5f, 1.5f, false, false, true, true},
                      SweepCase{"ScaledOffsetBox", box(glm::vec3(1.0f), {0.25f, 0.0f, 0.0f}), glm::vec3(2.0f),
                                -1.0f, 2.0f, false, false, true, true},
                      SweepCase{"SphereRadiusTakesLargestScale",
                                sphere(0.5f),
                                {0.5f, 2.0f, 1.0f},
                                -1.5f,
                                1.5f,
                                false,
                                false,
                                true,
                                true},
                      SweepCase{"KinematicTriggerThroughKinematicTrigger", box(glm::vec3(1.0f)),
                                glm::vec3(1.0f), -1.0f, 1.0f, true, true, true, true},
                      SweepCase{"KinematicSolidThroughKinematicTrigger", sphere(0.5f), glm::vec3(1.0f), -1.0f,
                                1.0f, true, true, false, true},
                      SweepCase{"PlacedTriggerThroughPlacedSolid", box(glm::vec3(1.0f)), glm::vec3(1.0f),
                                -1.0f, 1.0f, false, false, true, false},
                      SweepCase{"TwoPlacedSolidsReportNothing", box(glm::vec3(1.0f)), glm::vec3(1.0f), -1.0f,
                                1.0f, false, false, false, false},
                      SweepCase{"TwoKinematicSolidsReportNothing", box(glm::vec3(1.0f)), glm::vec3(1.0f),
                                -1.0f, 1.0f, true, true, false, false}),
    [](const auto& info) { return info.param.name; });

// Anything that interrupts a pair, such as disabling or a changed trigger flag, makes it start
// over with an enter; disabling itself sends no exit.
TEST(PhysicsWorldTest, DisablingEndsSilentlyAndReenablingEntersAgain) {
    PhysicsWorld world;
    world.addCollider(1, sphere(0.5f), glm::vec3(1.0f), at({}), true, true);
    const PhysicsHandle other =
        world.addCollider(2, box(glm::vec3(1.0f)), glm::vec3(1.0f), at({0.5f, 0, 0}), true, true);
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerEnter);
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerStay);

    // The overlap is dropped without a TriggerExit, so code that pairs enters with exits has to
    // allow for a disabled collider.
    world.setEnabled(other, false);
    world.step(kStep);
    EXPECT_TRUE(world.events().empty());
    world.setPose(other, at({0.4f, 0, 0})); // moving while disabled must not revive the pair
    world.step(kStep);
    EXPECT_TRUE(world.events().empty());

    world.setEnabled(other, true);
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerEnter);
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerStay);

    // Off and on again between two steps still counts as a fresh overlap.
    world.setEnabled(other, false);
    world.setEnabled(other, true);
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerEnter);

    // Switching the trigger flag starts the pair afresh too (collider 1 keeps it a trigger pair).
    world.setTrigger(other, false);
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerEnter);
}

// A hundred trigger volumes in one spot switched off in one frame, beside ten that
// stay on: past a few thousand pairs they are dropped together before the next step,
// the first ones one at a time. Either way the pairs end silently, those of the
// volumes left on live on, and a volume switched on again, in the same frame or
// later, enters afresh.
TEST(PhysicsWorldTest, ACrowdSwitchedOffTogetherEndsSilentlyAndEntersAgainAsOne) {
    constexpr int kSwitched = 100;
    constexpr int kLeftOn = 10;
    constexpr int kVolumes = kSwitched + kLeftOn;
    PhysicsWorld world;
    std::vector<PhysicsHandle> volumes;
    for (int i = 0; i < kVolumes; ++i) {
        const float f = static_cast<float>(i);
        volumes.push_back(world.addCollider(static_cast<ColliderKey>(i + 1), sphere(1.0f), glm::vec3(1.0f),
                                            at({0.004f * f, 0.003f * f, 0.0f}), true, true));
    }
    // A body falling through the spot while the volumes are off hears only those left on.
    const ShapeDesc ball = sphere(0.2f);
    const PhysicsHandle body =
        world.addBody(500, BodyDesc{}, &ball, glm::vec3(1.0f), at({0.0f, 3.0f, 0.0f}), false, true);
    const auto countOf = [&](Kind kind) {
        return std::count_if(world.events().begin(), world.events().end(),
                             [kind](const PhysicsEvent& e) { return e.kind == kind; });
    };
    const auto pairsOf = [](long n) { return n * (n - 1) / 2; };
    world.step(kStep);
    ASSERT_EQ(countOf(Kind::TriggerEnter), pairsOf(kVolumes));

    const auto leftOn = [](ColliderKey key) { return key > static_cast<ColliderKey>(kSwitched); };
    // Removed one at a time (the first) and batched (the last).
    const auto backOn = [](ColliderKey key) { return key <= 10 || (key > 94 && key <= 100); };
    constexpr long kBackOn = 16;
    for (int i = 0; i < kSwitched; ++i) {
        world.setEnabled(volumes[static_cast<std::size_t>(i)], false);
    }
    world.setPose(volumes[60], at({0.1f, 0.0f, 0.0f})); // moving while off must not revive its pairs
    for (int i = 0; i < kSwitched; ++i) {
        if (backOn(static_cast<ColliderKey>(i + 1))) {
            world.setEnabled(volumes[static_cast<std::size_t>(i)], true);
        }
    }
    world.step(kStep);
    EXPECT_EQ(countOf(Kind::TriggerEnter), pairsOf(kBackOn) + kBackOn * kLeftOn);
    EXPECT_EQ(countOf(Kind::TriggerStay), pairsOf(kLeftOn));
    EXPECT_EQ(static_cast<long>(world.events().size()),
              pairsOf(kBackOn) + kBackOn * kLeftOn + pairsOf(kLeftOn));
    for (const PhysicsEvent& e : world.events()) {
        EXPECT_TRUE((backOn(e.a) || leftOn(e.a)) && (backOn(e.b) || leftOn(e.b))) << e.a << " " << e.b;
        EXPECT_EQ(e.kind == Kind::TriggerStay, leftOn(e.a) && leftOn(e.b)) << e.a << " " << e.b;
    }
    world.step(kStep);
    EXPECT_EQ(countOf(Kind::TriggerStay), pairsOf(kBackOn + kLeftOn));
    EXPECT_EQ(static_cast<long>(world.events().size()), pairsOf(kBackOn + kLeftOn));

    // All switched off again, the body falls through the spot.
    for (int i = 0; i < kSwitched; ++i) {
        world.setEnabled(volumes[static_cast<std::size_t>(i)], false);
    }
    long bodyEnters = 0;
    for (int s = 0; s < 60; ++s) {
        world.step(kStep);
        for (const PhysicsEvent& e : world.events()) {
            const ColliderKey volume = e.a == 500 ? e.b : e.a;
            ASSERT_TRUE(leftOn(volume)) << "step " << s;
            bodyEnters += e.kind == Kind::TriggerEnter;
        }
    }
    EXPECT_EQ(bodyEnters, kLeftOn);
    ASSERT_LT(world.pose(body).position.y, -1.5f);
    world.remove(body);

    for (const PhysicsHandle v : volumes) {
        world.setEnabled(v, true);
    }
    world.step(kStep);
    EXPECT_EQ(countOf(Kind::TriggerEnter), pairsOf(kVolumes) - pairsOf(kLeftOn));
    EXPECT_EQ(countOf(Kind::TriggerStay), pairsOf(kLeftOn));
}

// Forty overlapping trigger spheres make 780 pairs, enough for the step's sort by
// keys; four keys belong to two spheres each, so runs of equal keys take the sort's
// tie-break too. Every pair reports once, in key order, with its own closest points:
// the point and normal of a sphere pair lie on the line through the two centres.
TEST(PhysicsWorldTest, HundredsOfPairsComeInKeyOrderEachWithItsOwnPointAndNormal) {
    constexpr int kSpheres = 40;
    constexpr int kShared = 4; // the last four take the first four's keys
    const auto keyOf = [](int i) {
        return static_cast<ColliderKey>(i < kSpheres - kShared ? i + 1 : i - 35);
    };
    const auto centreOf = [](int i) {
        const float f = static_cast<float>(i);
        return glm::vec3(0.05f * f, 0.03f * static_cast<float>(i % 7),
                         0.02f * static_cast<float>((i * 3) % 5));
    };
    PhysicsWorld world;
    // Made out of key order, so the pair store's order is not the events' order.
    std::vector<int> made;
    for (int i = 0; i < kSpheres; ++i) {
        made.push_back((i * 17) % kSpheres);
    }
    for (const int i : made) {
        world.addCollider(keyOf(i), sphere(1.0f), glm::vec3(1.0f), at(centreOf(i)), true, true);
    }
    std::vector<std::pair<ColliderKey, ColliderKey>> expected;
    for (int i = 0; i < kSpheres; ++i) {
        for (int j = i + 1; j < kSpheres; ++j) {
            expected.emplace_back(std::min(keyOf(i), keyOf(j)), std::max(keyOf(i), keyOf(j)));
        }
    }
    std::sort(expected.begin(), expected.end());
    for (const Kind kind : {Kind::TriggerEnter, Kind::TriggerStay}) {
        world.step(kStep);
        const std::vector<PhysicsEvent>& events = world.events();
        ASSERT_EQ(events.size(), expected.size());
        for (std::size_t n = 0; n < events.size(); ++n) {
            const PhysicsEvent& e = events[n];
            ASSERT_EQ(e.kind, kind);
            ASSERT_EQ(std::make_pair(e.a, e.b), expected[n]) << "event " << n;
            if (e.a > static_cast<ColliderKey>(kShared)) {
                // Keys of one sphere each: the centres are known.
                const glm::vec3 ca = centreOf(static_cast<int>(e.a) - 1);
                const glm::vec3 line = glm::normalize(centreOf(static_cast<int>(e.b) - 1) - ca);
                EXPECT_LT(glm::length(glm::cross(glm::normalize(e.normal), line)), 1e-3f)
                    << e.a << " " << e.b;
                EXPECT_LT(glm::length(glm::cross(e.point - ca, line)), 1e-3f) << e.a << " " << e.b;
            }
        }
    }
}

// Moves while switched off reach the trees only when it is switched on again: then it
// meets what stands where it is, and nothing where it was.
TEST(PhysicsWorldTest, AColliderMovedWhileOffMeetsWhatStandsWhereItIsSwitchedOnAgain) {
    for (const bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "solid mover" : "trigger mover");
        PhysicsWorld world;
        world.addCollider(1, box(glm::vec3(1.0f)), glm::vec3(1.0f), at({0.0f, 0.0f, 0.0f}), true, true);
        world.addCollider(2, box(glm::vec3(1.0f)), glm::vec3(1.0f), at({10.0f, 0.0f, 0.0f}), true, true);
        const PhysicsHandle mover =
            world.addCollider(3, sphere(0.4f), glm::vec3(1.0f), at({0.3f, 0.0f, 0.0f}), !solid, true);
        world.step(kStep);
        ASSERT_EQ(kindFor(world, 1, 3), Kind::TriggerEnter);
        world.setEnabled(mover, false);
        world.setPose(mover, at({5.0f, 0.0f, 0.0f}));
        world.setPose(mover, at({10.3f, 0.0f, 0.0f}));
        world.step(kStep);
        EXPECT_TRUE(world.events().empty());
        world.setEnabled(mover, true);
        world.step(kStep);
        EXPECT_EQ(kindFor(world, 2, 3), Kind::TriggerEnter);
        EXPECT_EQ(kindFor(world, 1, 3), std::nullopt);
        world.step(kStep);
        EXPECT_EQ(kindFor(world, 2, 3), Kind::TriggerStay);
    }
}

TEST(PhysicsWorldTest, RestingOverlapStaysUntilATeleportEndsIt) {
    PhysicsWorld world;
    world.addCollider(1, box(glm::vec3(1.0f)), glm::vec3(1.0f), at({}), true, true);
    // The ball reaches from x = 0.3 to 1.3 and the box ends at 0.5, a clear overlap of 0.2 that
    // nothing pushes apart, since both are triggers.
    const PhysicsHandle ball =
        world.addCollider(2, sphere(0.5f), glm::vec3(1.0f), at({0.8f, 0, 0}), true, true);
    world.step(kStep);
    ASSERT_EQ(kindFor(world, 1, 2), Kind::TriggerEnter);
    for (int i = 0; i < 20; ++i) {
        world.step(kStep);
        ASSERT_EQ(kindFor(world, 1, 2), Kind::TriggerStay) << "step " << i;
    }
    // Off the box's edge: the bounding boxes still meet (the pair lives on), the shapes do not.
    world.setPose(ball, at({0.9f, 0.9f, 0}));
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerExit);
    world.step(kStep);
    EXPECT_TRUE(world.events().empty());
    // Now the edge is sqrt(0.3^2 + 0.3^2) = 0.42 away, within the radius again, so the pair enters
    // anew although its bounding boxes never parted.
    world.setPose(ball, at({0.8f, 0.8f, 0}));
    world.step(kStep);
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerEnter);
}

TEST(PhysicsWorldTest, DisabledDynamicBodyFallsThroughWithoutEvents) {
    PhysicsWorld world;
    addFloor(world, 1);
    const ShapeDesc ball = sphere(0.5f);
    const PhysicsHandle body =
        world.addBody(2, BodyDesc{}, &ball, glm::vec3(1.0f), at({0, 0.6f, 0}), false, true);
    // A drop of 0.1 and then rest: after 0.6 s the contact must be an established stay before the
    // body is disabled.
    for (int i = 0; i < 30; ++i) {
        world.step(kStep);
    }
    ASSERT_EQ(kindFor(world, 1, 2), Kind::ContactStay);
    const float restY = world.pose(body).position.y;

    // Disabling takes the body out of collisions but not out of motion, and the standing contact
    // ends without a ContactEnd.
    world.setEnabled(body, false);
    for (int i = 0; i < 10; ++i) {
        world.step(kStep);
        EXPECT_TRUE(world.events().empty()) << "step " << i;
    }
    // Ten steps are 0.2 s of free fall, about 0.2 units down at nearly 2 units a second, so both
    // bounds leave ample room.
    EXPECT_LT(world.pose(body).position.y, restY - 0.1f);
    EXPECT_LT(world.velocity(body).y, -1.0f);
    bool reported = false;
    // A disabled body still counts as moved, so whoever copies poses out of the world keeps
    // following it.
    world.forEachMovedBody([&](ColliderKey key, const Pose&) { reported = reported || key == 2; });
    EXPECT_TRUE(reported);
}

// Bullet drops a pair some time after the two boxes part, so a collider switched
// off just after it moved off a body may still hold their pair; come back across
// the body's way, it must not stop it.
TEST(PhysicsWorldTest, ASwitchedOffBodyLetsThroughABodyItTouchedBeforeItWasSwitchedOff) {
    PhysicsWorld world(glm::vec3(0.0f));
    const ShapeDesc ball = sphere(0.5f);
    const ShapeDesc block = box(glm::vec3(1.0f));
    const PhysicsHandle walker = world.addBody(1, BodyDesc{}, &ball, glm::vec3(1.0f), at({}), false, true);
    const PhysicsHandle dead =
        world.addBody(2, kinematicBody(), &block, glm::vec3(1.0f), at({0.9f, 0, 0}), false, true);
    world.step(kStep);
    ASSERT_EQ(kindFor(world, 1, 2), Kind::ContactBegin);

    world.setPose(dead, at({3.0f, 0, 0}));
    world.setEnabled(dead, false);
    world.setPose(dead, at({1.02f, 0, 0}));
    world.setPose(walker, at({}));
    world.setVelocity(walker, {2.0f, 0, 0});
    for (int i = 0; i < 50; ++i) {
        world.step(kStep);
        EXPECT_TRUE(world.events().empty()) << "step " << i;
    }
    EXPECT_NEAR(world.velocity(walker).x, 2.0f, 1e-3f);
    EXPECT_GT(world.pose(walker).position.x, 1.9f);
}

TEST(PhysicsWorldTest, RemoveSendsNothingAndAReusedSlotStartsAfresh) {
    PhysicsWorld world;
    world.addCollider(1, sphere(0.5f), glm::vec3(1.0f), at({}), true, true);
    const PhysicsHandle other =
        world.addCollider(2, sphere(0.5f), glm::vec3(1.0f), at({0.5f, 0, 0}), true, true);
    world.step(kStep);
    world.step(kStep);
    ASSERT_EQ(kindFor(world, 1, 2), Kind::TriggerStay);

    // Removal ends the overlap silently, as disabling does. The handle must not be used after
    // this.
    world.remove(other);
    world.step(kStep);
    EXPECT_TRUE(world.events().empty());

    // The same key at the same spot is a new collider: it enters, it does not stay.
    world.addCollider(2, sphere(0.5f), glm::vec3(1.0f), at({0.5f, 0, 0}), true, true);
    world.step(kStep);
    // A stay here would mean that the pair's state had outlived the removed collider.
    EXPECT_EQ(kindFor(world, 1, 2), Kind::TriggerEnter);
}

struct DragCase {
    float drag;
    int steps;
};
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << "drag " << c.drag << " x" << c.steps;
}

class LinearDrag : public ::testing::TestWithParam<DragCase> {};

// Repeats the drag rule step by step: the velocity is scaled first and the scaled velocity then
// moves the body. With drag 0.5 the factor is 0.99, so one step turns 10 into 9.9 and moves the
// body by 0.198, not 0.2.
TEST_P(LinearDrag, ScalesVelocityEachStepBeforeMoving) {
    const DragCase& c = GetParam();
    PhysicsWorld world;
    BodyDesc desc;
    desc.drag = c.drag;
    desc.useGravity = false;
    const ShapeDesc ball = sphere(0.5f);
    const PhysicsHandle body = world.addBody(1, desc, &ball, glm::vec3(1.0f), at({}), false, true);
    world.setVelocity(body, {10.0f, 0.0f, -4.0f});

    // The clamp matters for strong drag: 80 x 0.02 = 1.6 would give -0.6 and turn the body round,
    // so the factor stops at 0. Drag 50 sits almost exactly on that border.
    const double factor = std::max(0.0, 1.0 - static_cast<double>(c.drag) * kStep);
    // Both sums are for a starting speed of 1 and are scaled by 10 and -4 below, so one
    // calculation serves both axes.
    double speed = 1.0;
    double travelled = 0.0;
    for (int i = 0; i < c.steps; ++i) {
        world.step(kStep);
        speed *= factor;
        // Must follow the scaling of speed; the other order would model a body that moves before
        // drag acts.
        travelled += speed * kStep;
    }
    const glm::vec3 v = world.velocity(body);
    EXPECT_NEAR(v.x, 10.0 * speed, 1e-4);
    EXPECT_NEAR(v.z, -4.0 * speed, 1e-4);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_NEAR(world.pose(body).position.x, 10.0 * travelled, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Physics, LinearDrag,
                         ::testing::Values(DragCase{0.0f, 25}, DragCase{0.5f, 1}, DragCase{0.5f, 40},
                                           DragCase{5.0f, 25}, DragCase{50.0f, 1}, DragCase{80.0f, 3}));

// Two bodies side by side, ten units apart so that they cannot touch, show that each has its own
// gravity switch while the direction and strength belong to the world.
TEST(PhysicsWorldTest, GravityAppliesPerBodyAndFollowsTheWorld) {
    PhysicsWorld world;
    const ShapeDesc ball = sphere(0.5f);
    BodyDesc floating;
    floating.useGravity = false;
    const PhysicsHandle off = world.addBody(1, floating, &ball, glm::vec3(1.0f), at({0, 0, 0}), false, true);
    const PhysicsHandle on =
        world.addBody(2, BodyDesc{}, &ball, glm::vec3(1.0f), at({10, 0, 0}), false, true);
    world.setVelocity(off, {1.0f, 2.0f, 3.0f});
    for (int i = 0; i < 50; ++i) {
        world.step(kStep);
    }
    // Compared exactly: with no gravity, drag or contact, a step must not alter the velocity even
    // by rounding.
    EXPECT_EQ(world.velocity(off), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(world.pose(off).position.y, 2.0f, 1e-4f);
    // After 50 steps of 0.02 s, one second of gravity has built up.
    EXPECT_NEAR(world.velocity(on).y, -9.81f, 1e-3f);

    world.setGravity({0.0f, 0.0f, 5.0f});
    EXPECT_EQ(world.gravity(), glm::vec3(0.0f, 0.0f, 5.0f));
    world.step(kStep);
    EXPECT_EQ(world.velocity(off), glm::vec3(1.0f, 2.0f, 3.0f));
    // The new gravity adds 5 x 0.02 = 0.1 along Z in one step; the earlier fall along Y stays in
    // the velocity.
    EXPECT_NEAR(world.velocity(on).z, 0.1f, 1e-5f);

    // Swaps the switches on live bodies. The next step must already follow them: the first body
    // gains 0.1 on its Z speed of 3, and the second keeps its velocity exactly.
    world.setUseGravity(off, true);
    world.setUseGravity(on, false);
    const glm::vec3 onBefore = world.velocity(on);
    world.step(kStep);
    EXPECT_NEAR(world.velocity(off).z, 3.1f, 1e-5f);
    EXPECT_EQ(world.velocity(on), onBefore);
}

TEST(PhysicsWorldTest, PositionLockHoldsAnAxisAgainstGravityAndWrites) {
    PhysicsWorld world;
    BodyDesc desc;
    // Index 1 is the Y axis. The lock has to beat gravity and also the upward speed of 5 written
    // below.
    desc.freezePosition[1] = true;
    const ShapeDesc ball = sphere(0.5f);
    const PhysicsHandle body = world.addBody(1, desc, &ball, glm::vec3(1.0f), at({0, 3, 0}), false, true);
    world.setVelocity(body, {1.0f, 5.0f, 0.0f});
    for (int i = 0; i < 20; ++i) {
        world.step(kStep);
    }
    EXPECT_FLOAT_EQ(world.pose(body).position.y, 3.0f);
    // The other axes stay free: 20 steps at speed 1 cover 0.4.
    EXPECT_NEAR(world.pose(body).position.x, 0.4f, 1e-4f);
}

// The parameter says whether all three rotation axes are locked.
class RotationLock : public ::testing::TestWithParam<bool> {};

TEST_P(RotationLock, OffCentreHitTurnsOnlyAnUnlockedBody) {
    const bool locked = GetParam();
    // No gravity, so the shot is the one thing that can move or turn the plank.
    PhysicsWorld world({0.0f, 0.0f, 0.0f});
    BodyDesc target;
    for (bool& axis : target.freezeRotation) {
        axis = locked;
    }
    const ShapeDesc plank = box({4.0f, 0.5f, 0.5f});
    const ShapeDesc ball = sphere(0.25f);
    const PhysicsHandle hit = world.addBody(1, target, &plank, glm::vec3(1.0f), at({}), false, true);
    // Aimed at x = 1.8, near the plank's end at 2, so the push has a long lever. The gap of 2.5 at
    // 0.4 a step is closed in the seventh step, well within the 30.
    const PhysicsHandle shot =
        world.addBody(2, BodyDesc{}, &ball, glm::vec3(1.0f), at({1.8f, 0.0f, -3.0f}), false, true);
    world.setVelocity(shot, {0.0f, 0.0f, 20.0f});
    for (int i = 0; i < 30; ++i) {
        world.step(kStep);
    }
    // Checked before the angle, because a shot that missed would also leave a locked plank
    // unturned and let the test pass for nothing.
    EXPECT_GT(world.velocity(hit).z, 0.5f) << "the shot missed";
    // The total turn in radians, whatever its axis.
    const float angle = glm::angle(world.pose(hit).rotation);
    if (locked) {
        EXPECT_NEAR(angle, 0.0f, 1e-5f);
    } else {
        EXPECT_GT(angle, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, RotationLock, ::testing::Bool());

// A floor, a wall and a standing character shared by the character checks. The members are built
// in order: the world exists before the constructor fills it and stores the character's handle.
struct CharacterScene {
    PhysicsWorld world;
    PhysicsHandle character;
    CharacterScene() {
        addFloor(world, 1);
        // One unit thick and centred at x = 2.5, so the near face is at x = 2.
        world.addCollider(2, box({1.0f, 4.0f, 40.0f}), glm::vec3(1.0f), at({2.5f, 2.0f, 0.0f}), false, true);
        // Feet at the pose's position: centre 1 above it, 2 tall.
        character = world.addCharacter(100, 0.5f, 2.0f, {0.0f, 1.0f, 0.0f}, at({0.0f, 0.5f, 0.0f}), true);
    }
};

// Works without a single step call: moveCharacter resolves the blocking by itself and returns the
// distance really moved and whether the character stands on something. isGrounded repeats the
// answer of the latest move.
TEST(PhysicsWorldTest, CharacterFallsLandsAndSlidesAlongAWall) {
    CharacterScene s;
    // From 0.5 down to 0.4, still clear of the floor, so the whole move is carried out.
    auto r = s.world.moveCharacter(s.character, {0.0f, -0.1f, 0.0f});
    EXPECT_FALSE(r.grounded);
    EXPECT_FALSE(s.world.isGrounded(s.character));
    EXPECT_NEAR(r.moved.y, -0.1f, 1e-5f);

    for (int i = 0; i < 10; ++i) {
        // Ten moves ask for 2 units down where 0.4 are left; the floor takes up the rest and the
        // character must not end below it.
        r = s.world.moveCharacter(s.character, {0.0f, -0.2f, 0.0f});
    }
    EXPECT_TRUE(r.grounded);
    EXPECT_TRUE(s.world.isGrounded(s.character));
    EXPECT_NEAR(s.world.pose(s.character).position.y, 0.0f, 0.02f);
    EXPECT_GE(s.world.pose(s.character).position.y, 0.0f);

    // Walk diagonally into the wall (its face is at x = 2): blocked in x, sliding on in z.
    for (int i = 0; i < 20; ++i) {
        // The small downward part keeps the character pressed on the floor, so each move can
        // report it as grounded while it slides.
        r = s.world.moveCharacter(s.character, {0.2f, -0.05f, 0.2f});
        EXPECT_TRUE(r.grounded) << "step " << i;
    }
    const glm::vec3 p = s.world.pose(s.character).position;
    // The wall's face at 2 less the radius of 0.5 gives 1.5 as the farthest the centre may go; the
    // lower bound allows a small gap to the wall.
    EXPECT_LE(p.x, 1.5f);
    EXPECT_GT(p.x, 1.45f);
    // Twenty moves of 0.2 make 4 along the wall if nothing is lost, so being blocked in x may cost
    // little in z.
    EXPECT_GT(p.z, 3.5f);
    EXPECT_NEAR(p.y, 0.0f, 0.02f);

    // A horizontal step on the floor stays grounded; the same step high up does not.
    EXPECT_TRUE(s.world.moveCharacter(s.character, {0.0f, 0.0f, -0.1f}).grounded);
    // Also clears the way: at a height of 5 there is no floor within reach, and the downward move
    // finds nothing to stand on.
    s.world.setPose(s.character, at({0.0f, 5.0f, 0.0f}));
    EXPECT_FALSE(s.world.moveCharacter(s.character, {0.1f, -0.1f, 0.0f}).grounded);
    // Jumping off the floor is not grounded either.
    s.world.setPose(s.character, at({0.0f, 0.01f, 0.0f}));
    EXPECT_FALSE(s.world.moveCharacter(s.character, {0.0f, 0.1f, 0.0f}).grounded);
}

struct CharacterWallCase {
    std::string name;
    bool trigger;
    bool enabled;
    // The expected outcome; it holds just for a collider that is enabled and no trigger.
    bool blocks;
};
void PrintTo(const CharacterWallCase& c, std::ostream* os) {
    *os << c.name;
}

class CharacterWall : public ::testing::TestWithParam<CharacterWallCase> {};

// Walks the character at one collider in four states and checks two separate things: whether it is
// stopped, and whether the world reports its key in a trigger enter.
TEST_P(CharacterWall, OnlyEnabledSolidsBlockAndTriggersReportTheCharacter) {
    const CharacterWallCase& c = GetParam();
    PhysicsWorld world({0.0f, 0.0f, 0.0f});
    world.addCollider(7, box({0.2f, 4.0f, 4.0f}), glm::vec3(1.0f), at({2.0f, 1.0f, 0.0f}), c.trigger,
                      c.enabled);
    const PhysicsHandle character = world.addCharacter(100, 0.5f, 2.0f, {0.0f, 1.0f, 0.0f}, at({}), true);
    bool entered = false;
    for (int i = 0; i < 20; ++i) {
        // The move comes first and the step after it, so the step sees the character where the
        // move left it. Without the step a trigger would have no chance to report.
        world.moveCharacter(character, {0.2f, 0.0f, 0.0f});
        world.step(kStep);
        entered = entered || kindFor(world, 7, 100) == Kind::TriggerEnter;
    }
    const float x = world.pose(character).position.x;
    if (c.blocks) {
        // The wall is 0.2 thick around x = 2, so its face is at 1.9, and the radius of 0.5 stops
        // the centre at 1.4.
        EXPECT_NEAR(x, 1.4f, 0.02f);
    } else {
        // Nothing in the way: 20 moves of 0.2 give the full 4.
        EXPECT_NEAR(x, 4.0f, 1e-4f);
    }
    EXPECT_EQ(entered, c.trigger && c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Physics, CharacterWall,
                         ::testing::Values(CharacterWallCase{"SolidWall", false, true, true},
                                           CharacterWallCase{"TriggerWall", true, true, false},
                                           CharacterWallCase{"DisabledWall", false, false, false},
                                           CharacterWallCase{"DisabledTrigger", true, false, false}),
                         [](const auto& info) { return info.param.name; });

// What a run may do differently without changing where anything stands.
enum class History {
    Plain,
    // Every placed collider is handed its own pose again before each step.
    RedundantPoses,
    // Colliders made and removed beforehand: the scene's own land in reused slots.
    ReusedSlots,
    // The colliders are handed to Bullet in one batch before the first step, as a
    // scene load does, placed ones straight into its resting tree.
    HandedOverAtOnce,
    // Far-off colliders come and go, and a floor tile is switched off and on before
    // anything reaches it: Bullet's trees and pair lists end up in another shape.
    Detours,
};

// A small pile of bodies on two floor tiles and a sweeping trigger; everything
// observable is recorded.
std::vector<std::vector<float>> runScene(std::vector<std::vector<PhysicsEvent>>& eventLog,
                                         History history = History::Plain) {
    PhysicsWorld world;
    const ShapeDesc tile = box({4.0f, 1.0f, 8.0f});
    const Pose leftTile = at({-1.95f, -0.5f, 0.0f});
    const Pose rightTile = at({1.95f, -0.5f, 0.0f});
    const ShapeDesc ball = sphere(0.4f);
    const ShapeDesc crate = box({0.7f, 0.7f, 0.7f});
    if (history == History::ReusedSlots) {
        std::vector<PhysicsHandle> scratch;
        for (int i = 0; i < 9; ++i) {
            scratch.push_back(
                world.addCollider(static_cast<ColliderKey>(9000 + i), sphere(0.5f), glm::vec3(1.0f),
                                  at({0.0f, 2.0f * static_cast<float>(i), 0.0f}), i % 2 == 0, true));
        }
        world.step(kStep);
        for (const PhysicsHandle h : scratch) {
            world.remove(h);
        }
    }
    std::vector<PhysicsHandle> floors;
    floors.push_back(world.addCollider(1000, tile, glm::vec3(1.0f), leftTile, false, true));
    floors.push_back(world.addCollider(1001, tile, glm::vec3(1.0f), rightTile, false, true));
    std::vector<PhysicsHandle> bodies(12);
    for (int i = 0; i < 12; ++i) {
        const float fi = static_cast<float>(i);
        Pose pose = at({0.3f * std::sin(fi), 1.0f + 0.9f * fi, 0.3f * std::cos(fi * 1.7f)});
        pose.rotation = glm::angleAxis(0.3f * fi, glm::normalize(glm::vec3(1.0f, fi, 2.0f)));
        bodies[i] = world.addBody(static_cast<ColliderKey>(50 - i), BodyDesc{}, i % 2 ? &ball : &crate,
                                  glm::vec3(1.0f), pose, false, true);
    }
    const PhysicsHandle sweeper =
        world.addCollider(7, box({1.0f, 3.0f, 1.0f}), glm::vec3(1.0f), at({-4, 1, 0}), true, true);
    if (history == History::HandedOverAtOnce) {
        world.addPending();
    }
    std::vector<PhysicsHandle> detours;
    std::vector<std::vector<float>> poses;
    for (int stepIndex = 0; stepIndex < 150; ++stepIndex) {
        if (history == History::RedundantPoses) {
            world.setPose(floors[0], leftTile);
            world.setPose(floors[1], rightTile);
        }
        if (history == History::Detours && stepIndex < 20) {
            const float x = 30.0f + static_cast<float>(stepIndex % 7);
            detours.push_back(world.addCollider(static_cast<ColliderKey>(5000 + stepIndex),
                                                box(glm::vec3(0.5f)), glm::vec3(1.0f), at({x, 0.0f, 0.0f}),
                                                stepIndex % 3 == 0, true));
            if (stepIndex % 4 == 3) {
                world.remove(detours[detours.size() / 2]);
                detours.erase(detours.begin() + static_cast<std::ptrdiff_t>(detours.size() / 2));
            }
            if (stepIndex == 5) {
                world.setEnabled(floors[1], false);
                world.setEnabled(floors[1], true);
            }
        }
        world.setPose(sweeper, at({-4.0f + 0.05f * static_cast<float>(stepIndex), 1.0f, 0.0f}));
        world.step(kStep);
        eventLog.push_back(world.events());
        std::vector<float> row;
        for (const PhysicsHandle h : bodies) {
            const Pose p = world.pose(h);
            row.insert(row.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y,
                                   p.rotation.z, p.rotation.w});
        }
        poses.push_back(row);
    }
    // Detours are out of reach of the pile and the sweeper: their events are not the scene's.
    for (auto& events : eventLog) {
        std::erase_if(events, [](const PhysicsEvent& e) { return e.a >= 5000 || e.b >= 5000; });
    }
    return poses;
}

class SceneHistory : public ::testing::TestWithParam<History> {};

// The events and poses of a step follow from where things stand and from the keys
// alone, never from the order in which Bullet happened to find the pairs.
TEST_P(SceneHistory, GivesTheSameSortedEventsAndPosesBitForBit) {
    std::vector<std::vector<PhysicsEvent>> eventsA;
    std::vector<std::vector<PhysicsEvent>> eventsB;
    const auto posesA = runScene(eventsA);
    const auto posesB = runScene(eventsB, GetParam());
    ASSERT_EQ(posesA.size(), posesB.size());
    std::size_t contactEvents = 0;
    std::size_t triggerEvents = 0;
    for (std::size_t s = 0; s < posesA.size(); ++s) {
        ASSERT_EQ(0, std::memcmp(posesA[s].data(), posesB[s].data(), posesA[s].size() * sizeof(float)))
            << "step " << s;
        ASSERT_EQ(eventsA[s].size(), eventsB[s].size()) << "step " << s;
        for (std::size_t i = 0; i < eventsA[s].size(); ++i) {
            const PhysicsEvent& x = eventsA[s][i];
            const PhysicsEvent& y = eventsB[s][i];
            ASSERT_TRUE(x.kind == y.kind && x.a == y.a && x.b == y.b) << "step " << s;
            ASSERT_EQ(0, std::memcmp(&x.normal, &y.normal, sizeof x.normal)) << "step " << s;
            ASSERT_EQ(0, std::memcmp(&x.point, &y.point, sizeof x.point)) << "step " << s;
            EXPECT_LT(x.a, x.b);
            if (i > 0) {
                const PhysicsEvent& prev = eventsA[s][i - 1];
                EXPECT_TRUE(prev.a < x.a || (prev.a == x.a && prev.b < x.b)) << "unsorted at step " << s;
            }
            (x.kind >= Kind::ContactBegin ? contactEvents : triggerEvents) += 1;
        }
    }
    // The scene must actually exercise both kinds of pair.
    EXPECT_GT(contactEvents, 100u);
    EXPECT_GT(triggerEvents, 10u);
}

INSTANTIATE_TEST_SUITE_P(Physics, SceneHistory,
                         ::testing::Values(History::Plain, History::RedundantPoses, History::ReusedSlots,
                                           History::HandedOverAtOnce, History::Detours),
                         [](const auto& info) {
                             switch (info.param) {
                             case History::Plain:
                                 return "Plain";
                             case History::RedundantPoses:
                                 return "RedundantPoses";
                             case History::ReusedSlots:
                                 return "ReusedSlots";
                             case History::HandedOverAtOnce:
                                 return "HandedOverAtOnce";
                             case History::Detours:
                                 return "Detours";
                             }
                             return "";
                         });

// How far a sphere's surface lies from an axis-aligned box (negative: overlapping).
float sphereGap(glm::vec3 centre, float radius, glm::vec3 boxCentre, glm::vec3 boxSize) {
    // For each axis, how far the centre lies beyond the box's face, negative when it is within.
    // For a unit box at the origin and a centre at (0.9, 0.9, 0), this gives 0.4, 0.4 and -0.5.
    const glm::vec3 d = glm::abs(centre - boxCentre) - boxSize * 0.5f;
    // Distance for a centre outside the box; axes that lie within count as 0. The example gives
    // 0.57, so a radius of 0.5 leaves a gap of 0.07.
    const float outside = glm::length(glm::max(d, glm::vec3(0.0f)));
    // Only takes effect when the centre is inside on all axes: it is then the negative depth to
    // the nearest face, and outside is 0.
    const float inside = std::min(std::max({d.x, d.y, d.z}), 0.0f);
    return outside + inside - radius;
}

// A dynamic sphere of radius 0.5 moving against a placed box. The gaps at the
// ends of the steps stay clear of the thresholds, so each step's event is known
// from the poses the step leaves.
struct StepCase {
    std::string name;
    bool sphereTrigger;
    bool boxTrigger;
    bool gravity;
    glm::vec3 start;
    glm::vec3 boxCentre;
    glm::vec3 boxSize;
    int launchStep; // the velocity is set just before this step
    glm::vec3 velocity;
    bool leaves; // the shapes part again within the run
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class EventsOfTheStep : public ::testing::TestWithParam<StepCase> {};

// An event must describe the poses the step ends with. The gap is measured after each step and
// turned into the expected event, so an engine that reported the state from before the movement
// would be one step late and fail.
TEST_P(EventsOfTheStep, TellHowTheStepLeftTheShapes) {
    const StepCase& c = GetParam();
    constexpr ColliderKey kBox = 3;
    constexpr ColliderKey kSphere = 4;
    // Chosen to cover every case: Pickup gets to -1.225 + 55 x 0.06 = 2.075, well past the far
    // side, and TakeOff has 35 steps or 0.7 s of flight, too short for the 0.8 s it needs to land
    // again and begin a second contact.
    constexpr int kSteps = 55;
    PhysicsWorld world;
    world.addCollider(kBox, box(c.boxSize), glm::vec3(1.0f), at(c.boxCentre), c.boxTrigger, true);
    BodyDesc desc;
    desc.useGravity = c.gravity;
    const ShapeDesc ball = sphere(0.5f);
    const PhysicsHandle mover =
        world.addBody(kSphere, desc, &ball, glm::vec3(1.0f), at(c.start), c.sphereTrigger, true);
    const bool trigger = c.sphereTrigger || c.boxTrigger;
    // Triggers need a real overlap, while solid contacts count as touching up to the engine's own
    // tolerance, because resting bodies may hover slightly.
    const float limit = trigger ? 0.0f : platform::kContactTolerance;
    const Kind enter = trigger ? Kind::TriggerEnter : Kind::ContactBegin;
    const Kind stay = trigger ? Kind::TriggerStay : Kind::ContactStay;
    const Kind exit = trigger ? Kind::TriggerExit : Kind::ContactEnd;

    bool wasTouching = false;
    int enters = 0;
    int exits = 0;
    for (int i = 0; i < kSteps; ++i) {
        // Set right before the step, so this step is already the first of the motion; step 20 in
        // TakeOff gives the ball time to rest first.
        if (i == c.launchStep) {
            world.setVelocity(mover, c.velocity);
        }
        world.step(kStep);
        // Reads the pose after the step, the one the reported event has to match.
        const float gap = sphereGap(world.pose(mover).position, 0.5f, c.boxCentre, c.boxSize);
        const bool touching = gap <= limit;
        std::optional<Kind> expected;
        if (touching) {
            expected = wasTouching ? stay : enter;
        } else if (wasTouching) {
            expected = exit;
        }
        ASSERT_EQ(kindFor(world, kBox, kSphere), expected) << "step " << i << ", gap " << gap;
        enters += expected == enter;
        exits += expected == exit;
        wasTouching = touching;
    }
    // Exactly one of each: contact that flickers would add begins, even if every event agreed with
    // its gap.
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, c.leaves ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, EventsOfTheStep,
    ::testing::Values(
        // Free fall from 1 m: the gap is 29 mm after step 14 and -34 mm after step 15.
        StepCase{"Landing", false, false, true, {0, 1, 0}, {0, -0.5f, 0}, {40, 1, 40}, 0, {0, 0, 0}, false},
        // Resting, then thrown up: the first step of the flight ends 76 mm up.
        StepCase{
            "TakeOff", false, false, true, {0, 0.5f, 0}, {0, -0.5f, 0}, {40, 1, 40}, 20, {0, 4, 0}, true},
        // A flying hit volume through an enemy's solid box, 0.3 m a step.
        StepCase{"Hit", true, false, false, {-2.05f, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, {15, 0, 0}, true},
        // A solid body walking through a pickup's trigger, 6 cm a step.
        StepCase{"Pickup", false, true, false, {-1.225f, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, {3, 0, 0}, true}),
    [](const auto& info) { return info.param.name; });

// A sphere dropped 1.5 m onto the default floor: how high it comes back up.
float reboundOf(const std::optional<platform::PhysicsMaterial>& material) {
    constexpr ColliderKey kFloor = 1;
    constexpr ColliderKey kBall = 2;
    PhysicsWorld world;
    addFloor(world, kFloor);
    const ShapeDesc ball = sphere(0.5f);
    const PhysicsHandle body =
        world.addBody(kBall, BodyDesc{}, &ball, glm::vec3(1.0f), at({0, 2, 0}), false, true);
    // No value means setMaterial is not called, which tests the material a collider has from the
    // start.
    if (material) {
        world.setMaterial(body, *material);
    }
    // Heights count only from the first contact on; otherwise the starting height of 1.5 would be
    // taken for the rebound.
    bool landed = false;
    float highest = 0.0f;
    for (int i = 0; i < 150; ++i) {
        world.step(kStep);
        landed = landed || kindFor(world, kBall, kFloor) == Kind::ContactBegin;
        if (landed) {
            // Measured at the ball's lowest point, so a ball resting on the floor gives about 0.
            highest = std::max(highest, world.pose(body).position.y - 0.5f);
        }
    }
    EXPECT_TRUE(landed);
    return highest;
}

// The floor keeps the material it was made with, so a ball's bounciness has to work even when the
// other side has none set.
TEST(PhysicsWorldTest, ABouncyBallBouncesOnAPlainFloorAndAPlainBallDoesNot) {
    struct Case {
        const char* name;
        std::optional<platform::PhysicsMaterial> material;
        float lowest;
        float highest;
    };
    // Heights go with the square of the speed kept: 0.4 of 5.4 m/s is 2.2 m/s, which rises 2.2^2 /
    // (2 x 9.81) = 0.24 m, inside the last band of 0.1 to 0.4.
    const std::vector<Case> cases{
        {"no material", std::nullopt, 0.0f, 0.01f},
        {"default material", platform::PhysicsMaterial{}, 0.0f, 0.01f},
        // Kept speed 0.8 of the 5.4 m/s impact: about 0.96 m.
        {"bounciness 0.8", platform::PhysicsMaterial{0.5f, 0.8f}, 0.7f, 1.2f},
        {"bounciness 0.4", platform::PhysicsMaterial{0.5f, 0.4f}, 0.1f, 0.4f},
    };
    for (const Case& c : cases) {
        const float rebound = reboundOf(c.material);
        EXPECT_GE(rebound, c.lowest) << c.name;
        EXPECT_LE(rebound, c.highest) << c.name;
    }
}

// A box pushed along the floor at 3 m/s: where it has come to rest 2 s later, and its path.
std::vector<glm::vec3> slideOf(const std::optional<platform::PhysicsMaterial>& material) {
    PhysicsWorld world;
    addFloor(world, 1);
    const ShapeDesc crate = box(glm::vec3(1.0f));
    BodyDesc desc;
    // With all rotation locked the crate can only slide. Friction at its base could otherwise tip
    // it and spoil the distance.
    desc.freezeRotation[0] = desc.freezeRotation[1] = desc.freezeRotation[2] = true;
    const PhysicsHandle body = world.addBody(2, desc, &crate, glm::vec3(1.0f), at({0, 0.5f, 0}), false, true);
    if (material) {
        world.setMaterial(body, *material);
    }
    std::vector<glm::vec3> path;
    for (int i = 0; i < 100; ++i) {
        // Five steps let the crate settle on the floor first, so friction acts from the first
        // moment of the push. That leaves 95 steps, or 1.9 s, of sliding.
        if (i == 5) {
            world.setVelocity(body, {3, 0, 0});
        }
        world.step(kStep);
        path.push_back(world.pose(body).position);
    }
    return path;
}

TEST(PhysicsWorldTest, TheDefaultMaterialLeavesTheOldFrictionAndOthersChangeIt) {
    const std::vector<glm::vec3> plain = slideOf(std::nullopt);
    // The whole path is compared exactly, so setting the default material must not differ from
    // setting none in any step.
    EXPECT_EQ(slideOf(platform::PhysicsMaterial{}), plain) << "the default is what a collider had before";
    // Two frictions of 0.5 make 0.25: 3 m/s stops after 3^2 / (2 x 0.25 x 9.81) = 1.83 m.
    EXPECT_NEAR(plain.back().x, 1.83f, 0.15f);
    // At 3 m/s for 1.9 s the crate covers 5.7, and the bound of 5.5 leaves a little room.
    EXPECT_GT(slideOf(platform::PhysicsMaterial{0.0f, 0.0f}).back().x, 5.5f) << "no friction: 6 m in 2 s";
    // The two frictions are multiplied: 1 x 0.5 = 0.5, which stops 3 m/s after 9 / (2 x 0.5 x
    // 9.81) = 0.92 m.
    EXPECT_NEAR(slideOf(platform::PhysicsMaterial{1.0f, 0.0f}).back().x, 0.92f, 0.1f) << "1 x 0.5";

    PhysicsWorld world;
    const PhysicsHandle h = world.addCollider(1, sphere(1.0f), glm::vec3(1.0f), at({}), false, true);
    EXPECT_EQ(world.material(h), platform::PhysicsMaterial{});
    // Friction comes first and bounciness second. The friction of -1 is raised to 0 and the
    // bounciness of 3 lowered to 1, and reading back gives the stored values, not those passed in.
    world.setMaterial(h, platform::PhysicsMaterial{-1.0f, 3.0f});
    EXPECT_EQ(world.material(h), (platform::PhysicsMaterial{0.0f, 1.0f})) << "clamped";
}

} // namespace

namespace {

// A body thrown at 100 units a second covers 2 units a step: without a sweep it would
// pass straight through a wall 0.4 thick. Thrown at every thin wall from close by and
// from afar, it stops on the near side.
TEST(PhysicsWorldTest, AFastBodyStopsAtAThinWallInsteadOfPassingThrough) {
    for (const ShapeDesc& shape : {sphere(0.35f), capsule(0.35f, 1.8f, 1), box({0.7f, 1.8f, 0.7f})}) {
        // The distances cover different places within a step of 2 units. The wall's half thickness
        // of 0.2 and the shape's 0.35 leave gaps of 0.05, 0.55, 1.35 and 2.45, so the first three
        // meet the wall in the first step and the last in the second.
        for (const float distance : {0.6f, 1.1f, 1.9f, 3.0f}) {
            SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape.type)) + " from " +
                         std::to_string(distance));
            PhysicsWorld world;
            BodyDesc body;
            body.useGravity = false;
            world.addCollider(1, box({0.4f, 3.0f, 8.0f}), glm::vec3(1.0f), at({0.0f, 1.5f, 0.0f}), false,
                              true);
            const PhysicsHandle thrown =
                world.addBody(2, body, &shape, glm::vec3(1.0f), at({-distance, 1.0f, 0.0f}), false, true);
            world.setVelocity(thrown, {100.0f, 0.0f, 0.0f});
            for (int step = 0; step < 30; ++step) {
                world.step(kStep);
            }
            // Checked after 30 steps, not just at the impact, so a body that stops and is then
            // squeezed out on the far side fails as well.
            EXPECT_LT(world.pose(thrown).position.x, 0.0f) << "through the wall";
        }
    }
}

} // namespace
