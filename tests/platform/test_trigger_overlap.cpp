// Trigger pairs are tested in closed form, not by Bullet's general algorithms:
// for every pair of shapes, in many poses, they must tell overlap exactly where
// Bullet's own contact algorithms (the ones solid pairs still use) do.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/PhysicsWorld.h"

namespace {

using platform::PhysicsEventKind;
using platform::PhysicsWorld;
using platform::Pose;
using platform::ShapeDesc;
using platform::ShapeType;

// One description feeds both sides of the comparison: descOf turns it into the engine's collider
// and bulletShape into Bullet's own shape, so the two cannot differ in size. A shape reads only
// the fields its type needs, which is why the ball can leave size empty.
struct Shape {
    ShapeType type;
    glm::vec3 size{1.0f}; // box: full extents
    float radius = 0.5f;
    // Capsule length from tip to tip, both round caps included.
    float height = 2.0f;
    // Capsule axis: 0 is x, 2 is z, and bulletShape takes any other value as y.
    int direction = 1;
};

ShapeDesc descOf(const Shape& s) {
    ShapeDesc d;
    d.type = s.type;
    d.size = s.size;
    d.radius = s.radius;
    d.height = s.height;
    d.direction = s.direction;
    return d;
}

std::unique_ptr<btCollisionShape> bulletShape(const Shape& s) {
    switch (s.type) {
    case ShapeType::Box:
        // Bullet boxes take half extents, so a full width of 1.6 goes in as 0.8.
        return std::make_unique<btBoxShape>(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f);
    case ShapeType::Sphere:
        return std::make_unique<btSphereShape>(s.radius);
    case ShapeType::Capsule:
        if (s.direction == 0) {
            return std::make_unique<btCapsuleShapeX>(s.radius, s.height - 2.0f * s.radius);
        }
        if (s.direction == 2) {
            return std::make_unique<btCapsuleShapeZ>(s.radius, s.height - 2.0f * s.radius);
        }
        // Bullet measures a capsule's height between the centres of its caps, so both radii come
        // off: the upright one, 1.8 tall with radius 0.35, passes 1.1.
        return std::make_unique<btCapsuleShape>(s.radius, s.height - 2.0f * s.radius);
    }
    return nullptr;
}

// How far apart Bullet's contact algorithm finds two shapes (negative: overlapping),
// or +infinity when it reports no point at all.
class BulletReference {
  public:
    BulletReference() : dispatcher_(&config_) {}

    // Runs one narrow-phase test by hand, without a collision world: wraps the shapes as objects
    // at the given poses, lets the dispatcher choose the algorithm for that pair and takes the
    // smallest distance among the contact points.
    float distance(btCollisionShape& shapeA, const btTransform& a, btCollisionShape& shapeB,
                   const btTransform& b) {
        btCollisionObject objectA;
        btCollisionObject objectB;
        objectA.setCollisionShape(&shapeA);
        objectB.setCollisionShape(&shapeB);
        objectA.setWorldTransform(a);
        objectB.setWorldTransform(b);
        const btCollisionObjectWrapper wrapA(nullptr, &shapeA, &objectA, a, -1, -1);
        const btCollisionObjectWrapper wrapB(nullptr, &shapeB, &objectB, b, -1, -1);
        // With no manifold passed in, the algorithm obtains its own, which getAllContactManifolds
        // then hands over.
        btCollisionAlgorithm* algorithm =
            dispatcher_.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        btManifoldResult result(&wrapA, &wrapB);
        btDispatcherInfo info;
        algorithm->processCollision(&wrapA, &wrapB, info, &result);
        btManifoldArray manifolds;
        algorithm->getAllContactManifolds(manifolds);
        float nearest = INFINITY;
        for (int m = 0; m < manifolds.size(); ++m) {
            for (int p = 0; p < manifolds[m]->getNumContacts(); ++p) {
                nearest = std::min(nearest, manifolds[m]->getContactPoint(p).getDistance());
            }
        }
        // The dispatcher built the algorithm in its own memory, so it is destroyed by hand and the
        // memory given back, not deleted. The distances must be read before this, as the manifold
        // goes with the algorithm.
        algorithm->~btCollisionAlgorithm();
        dispatcher_.freeCollisionAlgorithm(algorithm);
        return nearest;
    }

  private:
    // Must stay declared before dispatcher_, which is constructed with a pointer to it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
};

// A xorshift generator with a fixed start, so a build draws the same poses on every run and a
// failing case number can be found again. The state must not be zero, or it would stay zero.
struct Draws {
    std::uint64_t state = 0x2545f4914f6cdd1dull;
    float unit() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 24 bits fit a float exactly, so the result lies from 0 up to but not including
        // 1.
        return static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    }
    float between(float lo, float hi) { return lo + (hi - lo) * unit(); }
    glm::quat rotation() {
        // The small offset keeps three zero draws from handing normalize a zero vector.
        const glm::vec3 axis =
            glm::normalize(glm::vec3(between(-1, 1), between(-1, 1), between(-1, 1)) + 1e-3f);
        return glm::angleAxis(between(0.0f, 6.2831853f), axis);
    }
};

btTransform bulletPose(const Pose& p) {
    // Bullet's quaternion constructor takes w last, while glm's takes it first.
    return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                       btVector3(p.position.x, p.position.y, p.position.z));
}

TEST(TriggerOverlap, AgreesWithBulletsContactAlgorithmsForEveryPairOfShapes) {
    const Shape thinBox{ShapeType::Box, {1.6f, 0.05f, 0.9f}};
    const Shape cube{ShapeType::Box, {0.8f, 0.8f, 0.8f}};
    const Shape ball{ShapeType::Sphere, {}, 0.45f};
    const Shape upright{ShapeType::Capsule, {}, 0.35f, 1.8f, 1};
    const Shape lying{ShapeType::Capsule, {}, 0.2f, 1.2f, 0};
    const struct {
        std::string name;
        Shape a;
        Shape b;
    } cases[] = {
        {"box-box", cube, thinBox},    {"box-sphere", cube, ball},      {"box-capsule", thinBox, upright},
        {"sphere-sphere", ball, ball}, {"sphere-capsule", ball, lying}, {"capsule-capsule", upright, lying},
        {"capsule-box", lying, cube},  {"sphere-box", ball, thinBox},
    };
    BulletReference reference;
    Draws draws;
    for (const auto& c : cases) {
        PhysicsWorld world;
        // Starts the first collider 100 units from the second, so they do not overlap before the
        // first drawn pose.
        const Pose start{glm::vec3(100.0f, 0.0f, 0.0f)};
        const auto a = world.addCollider(1, descOf(c.a), glm::vec3(1.0f), start, true, true);
        const auto b = world.addCollider(2, descOf(c.b), glm::vec3(1.0f), Pose{}, true, true);
        auto shapeA = bulletShape(c.a);
        auto shapeB = bulletShape(c.b);
        // Poses too close to call count in neither tally; of 600 tries, each answer must come up
        // more than 60 times.
        int overlapping = 0;
        int apart = 0;
        for (int i = 0; i < 600; ++i) {
            const Pose poseA{
                glm::vec3(draws.between(-1.4f, 1.4f), draws.between(-1.4f, 1.4f), draws.between(-1.0f, 1.0f)),
                draws.rotation()};
            // The second shape only turns at the origin; the first one's offset of at most 1.4 per
            // axis keeps the pair near enough for both answers to occur.
            const Pose poseB{glm::vec3(0.0f), draws.rotation()};
            world.setPose(a, poseA);
            world.setPose(b, poseB);
            world.step(0.02f);
            bool touching = false;
            // The world lives through all 600 poses, so a pair that also overlapped in the
            // previous pose may report a stay instead of an enter. Either one means overlap now.
            for (const auto& e : world.events()) {
                touching = touching || e.kind == PhysicsEventKind::TriggerEnter ||
                           e.kind == PhysicsEventKind::TriggerStay;
            }
            const float distance = reference.distance(*shapeA, bulletPose(poseA), *shapeB, bulletPose(poseB));
            // Within 2 mm of touching, rounding may tip either side. A distance of 0.001 is
            // skipped and 0.003 must be apart; infinity passes this check and counts as apart.
            if (std::fabs(distance) < 2e-3f) {
                continue; // too close to call
            }
            const bool expected = distance <= 0.0f;
            EXPECT_EQ(expected, touching) << c.name << " case " << i << ": Bullet finds " << distance;
            (expected ? overlapping : apart) += 1;
        }
        // Both answers must have come up often, or the cases test nothing.
        EXPECT_GT(overlapping, 60) << c.name;
        EXPECT_GT(apart, 60) << c.name;
    }
}

} // namespace
