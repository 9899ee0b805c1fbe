#pragma once
// Rigid bodies, colliders and their events on Bullet. Knows nothing of scene
// objects: every collider carries an opaque key that the scene maps back to
// its own collider.
//
// Conventions:
// - A shape's centre offset and size are scaled by the object's scale; a sphere's
//   radius by the largest scale component, a capsule's radius by the largest of
//   the two components across its axis. A body's centre of mass is its shape's
//   centre.
// - Handles stay valid until remove(); a removed handle may be reused later.
// - Trigger pairs count as overlapping while some contact point has distance
//   <= 0; solid contact pairs while some point has distance <= kContactTolerance,
//   so a body resting on a floor does not flicker between begin and end.
// - Events of a pair: `a` is the party with the smaller key (ties: the lower
//   handle). Events are sorted by (a, b).
// - Disabling a collider or switching its trigger flag ends its pairs silently;
//   while it still overlaps afterwards, the next step sends a new enter/begin.
// - A step's poses and events follow from where things stand, the colliders'
//   creation order and the calls made, never from the order in which Bullet's
//   trees happened to find the pairs: contacts are solved in creation order.
// - A pose handed over equal to where the collider stands changes nothing.
// - Trigger pairs are tested in closed form (ShapeOverlap.h); their events' normal
//   and point follow the closest points of the two shapes, a direction to go by
//   rather than a contact.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform {

enum class ShapeType { Box, Sphere, Capsule };

struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    glm::vec3 center{0.0f}; // offset from the object's origin, in its local space
    glm::vec3 size{1.0f};   // box: full extents
    float radius = 0.5f;    // sphere and capsule
    float height = 2.0f;    // capsule: total height, caps included
    int direction = 1;      // capsule axis: 0 = X, 1 = Y, 2 = Z
};

// How a solid collider meets others. Frictions of the two parties multiply (two
// defaults give 0.25); the bouncier party sets the bounce (the share of the
// approach speed kept, 0 to 1).
struct PhysicsMaterial {
    float friction = 0.5f;
    float bounciness = 0.0f;
    bool operator==(const PhysicsMaterial&) const = default;
};

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BodyDesc {
    bool kinematic = false;
    float mass = 1.0f;
    // Linear drag: each step, after gravity and contacts and before the position
    // update, velocity *= max(0, 1 - drag * step).
    float drag = 0.0f;
    bool useGravity = true;
    bool freezeRotation[3] = {false, false, false};
    bool freezePosition[3] = {false, false, false};
};

enum class PhysicsEventKind : std::uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    ContactBegin,
    ContactStay,
    ContactEnd
};

using ColliderKey = std::uint64_t;
using PhysicsHandle = std::uint32_t;
inline constexpr PhysicsHandle kNoPhysicsHandle = 0xffffffffu;

// How far apart two solid shapes may be and still count as touching (metres).
inline constexpr float kContactTolerance = 0.005f;

struct PhysicsEvent {
    PhysicsEventKind kind;
    ColliderKey a;
    ColliderKey b;
    glm::vec3 normal{0.0f}; // contacts: points from b towards a (the way a is pushed out)
    glm::vec3 point{0.0f};
};

struct CharacterMoveResult {
    glm::vec3 moved{0.0f}; // the displacement actually made
    bool grounded = false;
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(glm::vec3 gravity = {0.0f, -9.81f, 0.0f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void setGravity(glm::vec3 gravity);
    glm::vec3 gravity() const;

    // A collider that follows its owner's transform (placed by code). It never
    // moves by itself; setPose moves it (a teleport, seen by the next step).
    PhysicsHandle addCollider(ColliderKey key, const ShapeDesc& shape, glm::vec3 scale, const Pose& pose,
                              bool trigger, bool enabled);
    // A rigid body; `shape` may be null for a body with no collider of its own.
    // Dynamic bodies never sleep. Kinematic bodies move only by setPose.
    PhysicsHandle addBody(ColliderKey key, const BodyDesc& body, const ShapeDesc* shape, glm::vec3 scale,
                          const Pose& pose, bool trigger, bool enabled);
    // A capsule character mover (no rigid body response; moved by moveCharacter).
    // The capsule stays upright; `center` is turned by the pose's rotation. It
    // blocks dynamic bodies and meets triggers like a kinematic collider.
    PhysicsHandle addCharacter(ColliderKey key, float radius, float height, glm::vec3 center,
                               const Pose& pose, bool enabled);
    // Hands the colliders made since the last step to Bullet now, all in one batch (a
    // scene load does, so that its first step is no hitch); otherwise the next step
    // or character move does.
    void addPending();
    // Removes at once; no exit or end event is sent for its pairs.
    void remove(PhysicsHandle handle);

    // Disabling sends no exit; enabling again while overlapping sends a new enter/begin.
    void setEnabled(PhysicsHandle handle, bool enabled);
    void setTrigger(PhysicsHandle handle, bool trigger);

    // Friction at least 0, bounciness clamped to 0..1; characters keep the default.
    void setMaterial(PhysicsHandle handle, const PhysicsMaterial& material);
    PhysicsMaterial material(PhysicsHandle handle) const;

    void setPose(PhysicsHandle handle, const Pose& pose);
    Pose pose(PhysicsHandle handle) const;

    // Dynamic bodies only (others read zero and ignore writes); locked position
    // axes are dropped from a written velocity.
    glm::vec3 velocity(PhysicsHandle handle) const;
    void setVelocity(PhysicsHandle handle, glm::vec3 velocity);
    void setKinematic(PhysicsHandle handle, bool kinematic);
    void setUseGravity(PhysicsHandle handle, bool useGravity);
    void setDrag(PhysicsHandle handle, float drag);
    void setMass(PhysicsHandle handle, float mass);

    // Slides along solid enabled colliders; triggers do not block. Grounded when
    // the move was stopped by a surface facing mostly up, or (unless moving up)
    // such a surface lies just below. A disabled character does not move.
    CharacterMoveResult moveCharacter(PhysicsHandle handle, glm::vec3 displacement);
    bool isGrounded(PhysicsHandle handle) const;

    // One fixed step: solve, integrate, detect on the moved poses, then buffer
    // this step's events (they tell how things stand after the step).
    void step(float seconds);
    // Events of the last step, in a fixed order (deterministic for the same inputs).
    const std::vector<PhysicsEvent>& events() const;
    // Every dynamic body (enabled or not) with its pose after the last step.
    template <class Visitor> void forEachMovedBody(Visitor&& visit) const {
        for (const auto& [key, pose] : movedBodies_) {
            visit(key, pose);
        }
    }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::pair<ColliderKey, Pose>> movedBodies_;
};

} // namespace platform
