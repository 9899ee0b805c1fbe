#include "platform/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "platform/PairStore.h"
#include "platform/ShapeOverlap.h"

namespace platform {
namespace {

// Broadphase filter groups. Pairs of two "still" solids (placed, kinematic or
// character) can neither respond nor report, so the broadphase never makes them.
constexpr int kGroupStill = 1;
constexpr int kGroupActive = 2; // triggers and dynamic bodies
constexpr int kAllGroups = kGroupStill | kGroupActive;

// Character mover tuning.
constexpr float kSkin = 0.01f;         // gap kept to surfaces; the sweep stalls below ~1 mm
constexpr float kGroundProbe = 0.03f;  // how far below a standing character still counts as ground
constexpr float kGroundNormalY = 0.7f; // about 45 degrees of slope
constexpr int kSlideIterations = 4;

// Switching off more pairs than this in one step (and a 32nd of all pairs: a walk
// past a pair costs a few per cent of a look-up) drops them together before the
// next step, in one walk of the pair store.
constexpr std::size_t kBatchedRemoval = 4096;

constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-6f;

btVector3 toBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& desc, glm::vec3 scale, btVector3& offset) {
    const glm::vec3 s = glm::abs(scale);
    offset = toBt(desc.center * scale);
    switch (desc.type) {
    case ShapeType::Box: {
        const glm::vec3 half = glm::max(glm::abs(desc.size) * s * 0.5f, glm::vec3(kMinExtent));
        // btBoxShape keeps its faces where they are and shrinks its margin for thin boxes.
        return std::make_unique<btBoxShape>(toBt(half));
    }
    case ShapeType::Sphere:
        return std::make_unique<btSphereShape>(std::max(desc.radius * std::max({s.x, s.y, s.z}), kMinExtent));
    case ShapeType::Capsule: {
        const int axis = std::clamp(desc.direction, 0, 2);
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::max(desc.radius * across, kMinExtent);
        const float cylinder = std::max(desc.height * s[axis] - 2.0f * radius, 0.0f);
        if (axis == 0) {
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        }
        if (axis == 2) {
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        }
        return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
    }
    return std::make_unique<btSphereShape>(kMinExtent);
}

// The bouncier party sets the bounce, so a ball bounces on any floor; Bullet's
// own rule (the product) would need both parties bouncy.
btScalar combinedBounciness(const btCollisionObject* body0, const btCollisionObject* body1) {
    return std::max(body0->getRestitution(), body1->getRestitution());
}

enum class Kind : std::uint8_t { Placed, Dynamic, Kinematic, Character };

struct Collider {
    bool alive = false;
    bool inWorld = false;    // new colliders wait in `pending` until the next step or sweep
    std::uint32_t epoch = 0; // bumped whenever the collider's pairs must end silently
    // Creation order, kept by the collider's broadphase proxy whenever it joins Bullet
    // (Bullet's own numbering restarts on every re-add): it fixes which party of a pair is
    // first and the order in which contacts are solved.
    int serial = 0;
    ColliderKey key = 0;
    Kind kind = Kind::Placed;
    bool trigger = false;
    bool enabled = false;
    bool hasShape = true;
    bool useGravity = true;
    bool grounded = false;
    float mass = 1.0f;
    float drag = 0.0f;
    btVector3 linearFactor{1.0f, 1.0f, 1.0f};
    btVector3 offset{0.0f, 0.0f, 0.0f}; // shape centre in the object's frame (character: unscaled)
    Pose pose;                          // as last set; dynamic bodies read theirs from Bullet
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;

    btRigidBody* body() const { return btRigidBody::upcast(object.get()); }
};

// A shape as the closed-form overlap test sees it, where the object stands.
RoundedShape roundedShape(const btCollisionObject& object) {
    const btTransform& t = object.getWorldTransform();
    const btCollisionShape* shape = object.getCollisionShape();
    RoundedShape r;
    r.centre = toGlm(t.getOrigin());
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto* box = static_cast<const btBoxShape*>(shape);
        r.core = RoundedShape::Core::Box;
        r.half = toGlm(box->getHalfExtentsWithoutMargin());
        r.radius = box->getMargin();
        for (int i = 0; i < 3; ++i) {
            r.basis[i] = toGlm(t.getBasis().getColumn(i));
        }
        break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        r.core = RoundedShape::Core::Segment;
        r.halfAxis = toGlm(t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight());
        r.radius = capsule->getRadius();
        break;
    }
    default: // spheres; shapeless bodies never pair
        r.radius = static_cast<const btSphereShape*>(shape)->getRadius();
        break;
    }
    return r;
}

class TriggerPairs;

// What a trigger pair found when last tested. Trigger pairs need no contact
// points, so they keep no manifold: this small record is all of their state.
class TriggerAlgorithm final : public btCollisionAlgorithm {
  public:
    explicit TriggerAlgorithm(TriggerPairs& owner) : owner_(owner) {}
    ~TriggerAlgorithm() override;
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                          const btDispatcherInfo&, btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }
    void getAllContactManifolds(btManifoldArray&) override {}

    ShapeOverlap result;

  private:
    TriggerPairs& owner_;
};

// Records of trigger pairs, reused: a crowd striking at once makes a hundred
// thousand new pairs in one step, which must not mean as many allocations.
class TriggerPairs {
  public:
    TriggerAlgorithm* acquire() {
        if (free_.empty()) {
            blocks_.push_back(std::make_unique<Slot[]>(kBlock));
            for (std::size_t i = kBlock; i-- > 0;) {
                free_.push_back(&blocks_.back()[i]);
            }
        }
        Slot* slot = free_.back();
        free_.pop_back();
        return new (slot->bytes) TriggerAlgorithm(*this);
    }
    // Bullet ends an algorithm by calling its destructor and then handing its memory
    // to the dispatcher: the destructor comes first and says the memory is ours.
    void release(TriggerAlgorithm* record) {
        free_.push_back(reinterpret_cast<Slot*>(record));
        released_ = record;
    }
    bool takeBack(void* memory) {
        if (memory != released_) {
            return false;
        }
        released_ = nullptr;
        return true;
    }

  private:
    static constexpr std::size_t kBlock = 1024;
    struct Slot {
        alignas(TriggerAlgorithm) unsigned char bytes[sizeof(TriggerAlgorithm)];
    };
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<Slot*> free_;
    const void* released_ = nullptr;
};

TriggerAlgorithm::~TriggerAlgorithm() {
    owner_.release(this);
}

// Marks a pair whose algorithm is a TriggerAlgorithm (Bullet leaves this word alone).
constexpr int kTriggerPair = 1;

// Every enabled pair that the filter groups let through is tested, whatever its
// motion type or activation state: trigger pairs of two placed or kinematic
// colliders must report too.
class Dispatcher final : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* config, const std::uint32_t& passes)
        : btCollisionDispatcher(config), passes_(passes) {
        setNearCallback(&Dispatcher::nearCallback);
    }

    bool needsCollision(const btCollisionObject*, const btCollisionObject*) override { return true; }

    // False for the pass before the solver.
    bool triggersDue = true;

    void freeCollisionAlgorithm(void* memory) override {
        if (!triggers_.takeBack(memory)) {
            btCollisionDispatcher::freeCollisionAlgorithm(memory);
        }
    }

    static bool isTrigger(const btCollisionObject* o0, const btCollisionObject* o1) {
        return ((o0->getCollisionFlags() | o1->getCollisionFlags()) &
                btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    }

  private:
    // A pair of which neither party moved since the last detection pass keeps what
    // it found: it still describes the poses as they stand, so overlapping placed
    // triggers cost next to nothing per step, and the pass before the solver does
    // not redo what the pass after the last step found. Trigger pairs are tested in
    // closed form and keep no points; solid pairs go to Bullet's own algorithms.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& base,
                             const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(base);
        const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const bool trigger = isTrigger(o0, o1);
        if (pair.m_algorithm && (pair.m_internalTmpValue == kTriggerPair) != trigger) {
            // A party switched between trigger and solid while Bullet kept the pair.
            pair.m_algorithm->~btCollisionAlgorithm();
            self.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
            pair.m_internalTmpValue = 0;
        }
        // Bullet drops a pair only some passes after the two boxes part, and a
        // collider switched off drops the pairs its box still meets: one it left
        // just before may linger. Its filter no longer lets it through, so it is not
        // tested and keeps nothing for the solver or the events.
        if (!letsThrough(*pair.m_pProxy0, *pair.m_pProxy1)) {
            if (pair.m_algorithm) {
                if (trigger) {
                    static_cast<TriggerAlgorithm*>(pair.m_algorithm)->result.touching = false;
                } else {
                    self.clearManifolds(pair);
                }
            }
            return;
        }
        if (trigger) {
            // Only events read trigger pairs, and events are collected after the step:
            // the pass before the solver leaves them to the pass after it, which tests
            // each pair a party of which moved since the last such pass.
            if (!self.triggersDue ||
                (pair.m_algorithm && !self.movedSince(o0, 2) && !self.movedSince(o1, 2))) {
                return;
            }
            if (!pair.m_algorithm) {
                pair.m_algorithm = self.triggers_.acquire();
                pair.m_internalTmpValue = kTriggerPair;
            }
            static_cast<TriggerAlgorithm*>(pair.m_algorithm)->result =
                overlap(roundedShape(*o0), roundedShape(*o1));
            return;
        }
        if (pair.m_algorithm && !self.movedSince(o0, 1) && !self.movedSince(o1, 1)) {
            return;
        }
        defaultNearCallback(pair, base, info);
    }

    static bool letsThrough(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
        return (a.m_collisionFilterGroup & b.m_collisionFilterMask) != 0 &&
               (b.m_collisionFilterGroup & a.m_collisionFilterMask) != 0;
    }

    void clearManifolds(btBroadphasePair& pair) {
        scratch_.resize(0);
        pair.m_algorithm->getAllContactManifolds(scratch_);
        for (int i = 0; i < scratch_.size(); ++i) {
            scratch_[i]->clearManifold();
        }
    }

    // Whether it moved for this pass or the `passes` - 1 before it. Read from the object
    // itself (user index 2 holds the pass it was last moved for): the slot table would
    // cost two more cache misses per pair.
    bool movedSince(const btCollisionObject* o, std::uint32_t passes) const {
        return passes_ - static_cast<std::uint32_t>(o->getUserIndex2()) < passes;
    }

    const std::uint32_t& passes_;
    btManifoldArray scratch_;
    TriggerPairs triggers_;
};

// The stock world walks every collision object each step (AABB refresh and
// simulation islands). With thousands of placed triggers that dominates, so
// AABBs of non-dynamic objects are refreshed when they move, and all contacts
// are solved as one island (nothing sleeps, so islands buy nothing).
class World final : public btDiscreteDynamicsWorld {
  public:
    World(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
          btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

    void (*beforeIntegrate)(void* owner, btScalar step) = nullptr;
    void* owner = nullptr;

    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isStaticOrKinematicObject()) {
                updateSingleAabb(body);
            }
        }
    }

    void calculateSimulationIslands() override {}

    // Two detection passes a step share one broadphase pass. Bullet finds a proxy's
    // new pairs the moment its box moves (placement by code, a body's box after the
    // step), so the pass before the solver has nothing to add and only tests pairs;
    // the pass after the step refreshes the bodies' boxes and tidies the pair cache.
    void performDiscreteCollisionDetection() override {
        if (!pairsOnly) {
            updateAabbs();
            computeOverlappingPairs();
        }
        btDispatcher* dispatcher = getDispatcher();
        dispatcher->dispatchAllCollisionPairs(m_broadphasePairCache->getOverlappingPairCache(),
                                              getDispatchInfo(), dispatcher);
    }
    bool pairsOnly = false;

    // Kinematic bodies are teleported (both transforms set at once), so there is
    // no motion to turn into a velocity; the stock version walks every object.
    void saveKinematicState(btScalar) override {}

    void solveConstraints(btContactSolverInfo& info) override {
        if (m_nonStaticRigidBodies.size() == 0) {
            return;
        }
        btDispatcher* dispatcher = getDispatcher();
        manifolds_.resize(0);
        const int count = dispatcher->getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
            if (manifold->getNumContacts() > 0 &&
                dispatcher->needsResponse(manifold->getBody0(), manifold->getBody1())) {
                manifolds_.push_back(manifold);
            }
        }
        // The solver is sequential, so its result depends on the order of the contacts.
        // Bullet's manifold list is in the order its trees happened to find the pairs,
        // which follows their history (a re-add, a move out of the resting tree), not
        // where things stand: solve in the parties' creation order instead.
        const auto serial = [](const btCollisionObject* o) { return o->getBroadphaseHandle()->m_uniqueId; };
        const auto pairOf = [&](const btPersistentManifold* m) {
            const int s0 = serial(m->getBody0());
            const int s1 = serial(m->getBody1());
            return std::pair(std::min(s0, s1), std::max(s0, s1));
        };
        if (manifolds_.size() > 1) { // an empty array has no first element to point at
            std::sort(&manifolds_[0], &manifolds_[0] + manifolds_.size(),
                      [&](const btPersistentManifold* x, const btPersistentManifold* y) {
                          return pairOf(x) < pairOf(y);
                      });
        }
        bodies_.resize(0);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            bodies_.push_back(m_nonStaticRigidBodies[i]);
        }
        std::sort(
            &bodies_[0], &bodies_[0] + bodies_.size(),
            [&](const btCollisionObject* x, const btCollisionObject* y) { return serial(x) < serial(y); });
        m_constraintSolver->prepareSolve(bodies_.size(), manifolds_.size());
        m_constraintSolver->solveGroup(&bodies_[0], bodies_.size(),
                                       manifolds_.size() ? &manifolds_[0] : nullptr, manifolds_.size(),
                                       nullptr, 0, info, m_debugDrawer, dispatcher);
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }

    void integrateTransforms(btScalar step) override {
        if (beforeIntegrate) {
            beforeIntegrate(owner, step);
        }
        btDiscreteDynamicsWorld::integrateTransforms(step);
    }

  private:
    btAlignedObjectArray<btPersistentManifold*> manifolds_;
    btAlignedObjectArray<btCollisionObject*> bodies_;
};

// Character sweeps: solid enabled colliders only, and only surfaces the motion
// runs into (a floor does not stop a walk along it).
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self(self), direction(to - from) {
        m_collisionFilterGroup = kAllGroups;
        m_collisionFilterMask = kAllGroups;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestConvexResultCallback::needsCollision(proxy)) {
            return false;
        }
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != self &&
               (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.dot(direction) >= -1e-6f) {
            return 1.0f;
        }
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const btCollisionObject* self;
    btVector3 direction;
};

struct Pair {
    ColliderKey keyA;
    ColliderKey keyB;
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t epochA;
    std::uint32_t epochB;
    bool trigger;
    float depth;
    glm::vec3 normal;
    glm::vec3 point;
};

// Room for at least `size`, and as much again: a crowd's burst goes on growing
// for some steps after its first jump, and a buffer that moves copies what it
// holds into memory the kernel has to supply afresh. Room never written costs
// address space, not memory.
template <class T> void makeRoom(std::vector<T>& buffer, std::size_t size) {
    if (size > buffer.capacity()) {
        buffer.reserve(2 * std::max(size, buffer.capacity()));
    }
}

// An object, not a function: a sort handed a function's address calls through it on
// every comparison, which WebAssembly cannot inline.
constexpr auto pairLess = [](const Pair& x, const Pair& y) {
    return std::tie(x.keyA, x.keyB, x.a, x.b, x.trigger) < std::tie(y.keyA, y.keyB, y.a, y.b, y.trigger);
};

bool samePair(const Pair& x, const Pair& y) {
    return !pairLess(x, y) && !pairLess(y, x);
}

} // namespace

struct PhysicsWorld::Impl {
    std::vector<Collider> slots;
    // Collision detection passes run (wrapping), two per step: one before the
    // solver and one after the bodies moved. Whatever moves is stamped with the
    // number of the coming pass, so that pass tests its pairs again.
    std::uint32_t passes = 0;
    int serials = 0; // colliders made so far
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config, passes};
    PairStore pairs;
    btDbvtBroadphase broadphase{&pairs};
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> dynamics; // dynamic bodies in creation order
    std::vector<std::uint32_t> pending;  // created, not yet handed to Bullet
    std::vector<Pair> previous;
    std::vector<Pair> current;
    struct SortKey {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<SortKey> sortKeys;
    std::vector<SortKey> sortScratch;
    std::vector<PhysicsEvent> events;
    std::vector<btBroadphaseProxy*> scratchProxies;
    // Pairs switched off since the last step; past kBatchedRemoval they are left to
    // one batch removal, before the next step looks at them.
    std::size_t pairsSwitchedOff = 0;
    bool batchRemovalDue = false;

    explicit Impl(glm::vec3 gravity) {
        world.setGravity(toBt(gravity));
        world.setForceUpdateAllAabbs(false);
        gCalculateCombinedRestitutionCallback = &combinedBounciness;
        // The stock setting re-inserts 1% of the resting tree's leaves every step,
        // a cost that grows with the number of colliders that never move.
        broadphase.m_fupdates = 0;
        // A moving box is looked up in the trees only when it leaves the leaf that holds
        // it; leaves stretched by half the box's size in the way it moves let a walker
        // go several steps between look-ups, each of which visits every box it meets.
        broadphase.m_prediction = 1.0f;
        world.owner = this;
        world.beforeIntegrate = [](void* owner, btScalar step) {
            static_cast<Impl*>(owner)->applyDrag(step);
        };
    }

    ~Impl() {
        for (Collider& c : slots) {
            if (c.alive) {
                removeFromWorld(c);
            }
        }
    }

    Collider* find(PhysicsHandle handle) {
        if (handle >= slots.size() || !slots[handle].alive) {
            return nullptr;
        }
        return &slots[handle];
    }
    const Collider* find(PhysicsHandle handle) const { return const_cast<Impl*>(this)->find(handle); }

    std::uint32_t allocate() {
        if (!freeSlots.empty()) {
            const std::uint32_t index = freeSlots.back();
            freeSlots.pop_back();
            const std::uint32_t epoch = slots[index].epoch;
            slots[index] = Collider{};
            slots[index].epoch = epoch;
            slots[index].alive = true;
            slots[index].serial = ++serials;
            return index;
        }
        slots.emplace_back();
        slots.back().alive = true;
        slots.back().serial = ++serials;
        return static_cast<std::uint32_t>(slots.size() - 1);
    }

    static btTransform worldTransform(const Collider& c) {
        if (c.kind == Kind::Character) {
            return btTransform(btQuaternion::getIdentity(),
                               toBt(c.pose.position + c.pose.rotation * toGlm(c.offset)));
        }
        return btTransform(toBt(c.pose.rotation), toBt(c.pose.position)) *
               btTransform(btQuaternion::getIdentity(), c.offset);
    }

    static Pose bodyPose(const Collider& c) {
        const btTransform& t = c.object->getWorldTransform();
        const btTransform origin = t * btTransform(btQuaternion::getIdentity(), -c.offset);
        return Pose{toGlm(origin.getOrigin()), toGlm(t.getRotation())};
    }

    static Pose poseOf(const Collider& c) { return c.kind == Kind::Dynamic ? bodyPose(c) : c.pose; }

    static std::pair<int, int> filterOf(const Collider& c) {
        const int group = (c.trigger || c.kind == Kind::Dynamic) ? kGroupActive : kGroupStill;
        // A disabled collider stays in the world (a dynamic body keeps integrating) but meets nothing.
        const int mask =
            (!c.enabled || !c.hasShape) ? 0 : (group == kGroupActive ? kAllGroups : kGroupActive);
        return {group, mask};
    }

    // Proxies whose boxes overlap this one's, found through the trees: as many as
    // its own overlaps, whatever the size of the world's pair cache.
    std::vector<btBroadphaseProxy*>& neighbours(btBroadphaseProxy* proxy) {
        struct Gather final : btBroadphaseAabbCallback {
            btBroadphaseProxy* self;
            std::vector<btBroadphaseProxy*>* found;
            bool process(const btBroadphaseProxy* other) override {
                if (other != self) {
                    found->push_back(const_cast<btBroadphaseProxy*>(other));
                }
                return true;
            }
        };
        scratchProxies.clear();
        Gather gather;
        gather.self = proxy;
        gather.found = &scratchProxies;
        // Bullet makes a pair when the two leaves' (padded) boxes meet: ask with the leaf's.
        const btDbvtVolume& box = static_cast<btDbvtProxy*>(proxy)->leaf->volume;
        broadphase.aabbTest(box.Mins(), box.Maxs(), gather);
        return scratchProxies;
    }

    // Switching a collider on or off, or between trigger and solid, keeps it in
    // Bullet: taking it out and back would walk every pair of the world twice. The
    // pairs its box meets are dropped with their manifolds and found again under the
    // new filter; one Bullet has yet to drop is held off by the dispatcher's filter.
    // A crowd switching off together leaves its pairs to one batch removal.
    void refilter(Collider& c) {
        if (!c.inWorld) {
            return;
        }
        btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
        const auto [group, mask] = filterOf(c);
        // A collider switched back on lost its pairs when it went off (or they wait for
        // the batch removal, which now keeps them): there is nothing of its own to drop,
        // and one pair kept meanwhile is found again as is.
        const bool wasOff = proxy->m_collisionFilterMask == 0;
        if (wasOff && mask != 0) {
            world.updateSingleAabb(c.object.get()); // moves while it was off left its box behind
        }
        // Once switched off, none of its pairs passes the filter: the batch finds them all.
        if (!wasOff && !(batchRemovalDue && mask == 0)) {
            std::vector<btBroadphaseProxy*>& near = neighbours(proxy);
            pairsSwitchedOff += near.size();
            if (mask == 0 && pairsSwitchedOff >= kBatchedRemoval &&
                pairsSwitchedOff * 32 >= static_cast<std::size_t>(pairs.getNumOverlappingPairs())) {
                batchRemovalDue = true;
            } else {
                for (btBroadphaseProxy* other : near) {
                    pairs.removeOverlappingPair(proxy, other, &dispatcher);
                }
            }
        }
        proxy->m_collisionFilterGroup = group;
        proxy->m_collisionFilterMask = mask;
        if (mask != 0) {
            for (btBroadphaseProxy* other : neighbours(proxy)) {
                pairs.addOverlappingPair(proxy, other);
            }
        }
        c.object->setUserIndex2(static_cast<int>(passes));
    }

    void addToWorld(Collider& c) {
        // The pair cache orders a pair's parties by this number and finds pairs by it,
        // so it must be in place before the broadphase looks for the new proxy's pairs.
        broadphase.m_gid = c.serial - 1;
        const auto [group, mask] = filterOf(c);
        if (btRigidBody* body = c.body()) {
            world.addRigidBody(body, group, mask);
        } else {
            world.addCollisionObject(c.object.get(), group, mask);
        }
        c.object->forceActivationState(DISABLE_DEACTIVATION);
        c.inWorld = true;
    }

    void removeFromWorld(Collider& c) {
        if (!c.inWorld) {
            return;
        }
        c.inWorld = false;
        if (btRigidBody* body = c.body()) {
            world.removeRigidBody(body);
        } else {
            world.removeCollisionObject(c.object.get());
        }
    }

    // A scene loads its colliders in spatial order, which grows the broadphase tree
    // into a long chain (slow inserts, slow queries). Handing a batch to Bullet in a
    // fixed shuffled order keeps the tree shallow and the result reproducible.
    void flush() {
        if (pending.empty()) {
            return;
        }
        std::uint64_t state = 0x9e3779b97f4a7c15ull;
        for (std::size_t i = pending.size(); i > 1; --i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::swap(pending[i - 1], pending[state % i]);
        }
        // Bullet would put each new proxy in its tree of moving boxes and move every
        // placed one into the resting tree two passes later: a second walk of the whole
        // batch, and a hitch after a big load. Placed colliders go straight to rest.
        for (const std::uint32_t index : pending) {
            Collider& c = slots[index];
            if (c.alive && !c.inWorld) {
                addToWorld(c);
                if (c.kind == Kind::Placed) {
                    toRestingTree(static_cast<btDbvtProxy*>(c.object->getBroadphaseHandle()));
                }
            }
        }
        pending.clear();
    }

    // As Bullet's own step does with a proxy that stopped moving.
    void toRestingTree(btDbvtProxy* proxy) {
        constexpr int kResting = btDbvtBroadphase::STAGECOUNT;
        btDbvtProxy*& from = broadphase.m_stageRoots[proxy->stage];
        if (proxy->links[0]) {
            proxy->links[0]->links[1] = proxy->links[1];
        } else {
            from = proxy->links[1];
        }
        if (proxy->links[1]) {
            proxy->links[1]->links[0] = proxy->links[0];
        }
        broadphase.m_sets[0].remove(proxy->leaf);
        proxy->leaf =
            broadphase.m_sets[1].insert(btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), proxy);
        proxy->stage = kResting;
        btDbvtProxy*& to = broadphase.m_stageRoots[kResting];
        proxy->links[0] = nullptr;
        proxy->links[1] = to;
        if (to) {
            to->links[0] = proxy;
        }
        to = proxy;
    }

    // Bullet's world gravity skips bodies flagged this way, so a per-body switch survives setGravity.
    void applyGravitySetting(Collider& c) {
        btRigidBody* body = c.body();
        if (!body) {
            return;
        }
        if (c.useGravity) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(world.getGravity());
        } else {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
    }

    void setDynamicMass(Collider& c) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (c.hasShape) {
            c.shape->calculateLocalInertia(c.mass, inertia);
        }
        btRigidBody* body = c.body();
        body->setMassProps(c.mass, inertia);
        body->updateInertiaTensor();
    }

    void applyDrag(btScalar step) {
        for (const std::uint32_t index : dynamics) {
            const Collider& c = slots[index];
            if (c.drag > 0.0f) {
                btRigidBody* body = c.body();
                body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - c.drag * step));
            }
        }
    }

    void record(std::uint32_t i0, std::uint32_t i1, bool trigger, float depth, glm::vec3 normal,
                glm::vec3 point) {
        const Collider& c0 = slots[i0];
        const Collider& c1 = slots[i1];
        // The normal points from the second party towards the first.
        const bool swap = std::tie(c1.key, i1) < std::tie(c0.key, i0);
        const Collider& a = swap ? c1 : c0;
        const Collider& b = swap ? c0 : c1;
        current.push_back(Pair{a.key, b.key, swap ? i1 : i0, swap ? i0 : i1, a.epoch, b.epoch, trigger, depth,
                               swap ? -normal : normal, point});
    }

    // Records a solid pair if its shapes are at most kContactTolerance apart.
    void readManifold(const btPersistentManifold* manifold, std::uint32_t i0, std::uint32_t i1) {
        const int points = manifold->getNumContacts();
        int deepest = -1;
        btVector3 sum(0.0f, 0.0f, 0.0f);
        int touching = 0;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            const float distance = point.getDistance();
            if (distance > kContactTolerance) {
                continue;
            }
            sum += (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            ++touching;
            if (deepest < 0 || distance < manifold->getContactPoint(deepest).getDistance()) {
                deepest = p;
            }
        }
        if (touching == 0) {
            return;
        }
        const btManifoldPoint& deep = manifold->getContactPoint(deepest);
        // Bullet's normal points from body1 towards body0.
        record(i0, i1, false, deep.getDistance(), toGlm(deep.m_normalWorldOnB),
               toGlm(sum / static_cast<float>(touching)));
    }

    void collectPairs() {
        current.clear();
        const int count = dispatcher.getNumManifolds();
        // A crowd striking at once takes the step's pairs from thousands to a hundred
        // thousand: room for all that may touch at once, not a copy at each doubling.
        makeRoom(current,
                 static_cast<std::size_t>(count) + static_cast<std::size_t>(pairs.getNumOverlappingPairs()));
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            if (manifold->getNumContacts() == 0) {
                continue;
            }
            const auto i0 = static_cast<std::uint32_t>(manifold->getBody0()->getUserIndex());
            const auto i1 = static_cast<std::uint32_t>(manifold->getBody1()->getUserIndex());
            const Collider& c0 = slots[i0];
            const Collider& c1 = slots[i1];
            if (c0.enabled && c1.enabled && !c0.trigger && !c1.trigger &&
                (c0.kind == Kind::Dynamic || c1.kind == Kind::Dynamic)) {
                readManifold(manifold, i0, i1);
            }
        }
        const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& pair = pairs[i];
            if (!pair.m_algorithm || pair.m_internalTmpValue != kTriggerPair) {
                continue;
            }
            const ShapeOverlap& found = static_cast<const TriggerAlgorithm*>(pair.m_algorithm)->result;
            if (!found.touching) {
                continue;
            }
            const auto i0 = static_cast<std::uint32_t>(
                static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserIndex());
            const auto i1 = static_cast<std::uint32_t>(
                static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserIndex());
            if (slots[i0].enabled && slots[i1].enabled) {
                record(i0, i1, true, 0.0f, found.normal, found.point);
            }
        }
        sortCurrent();
        // Shapes that make several manifolds per pair still make one event.
        auto out = current.begin();
        for (auto it = current.begin(); it != current.end(); ++it) {
            if (out != current.begin() && samePair(*(out - 1), *it)) {
                if (it->depth < (out - 1)->depth) {
                    *(out - 1) = *it;
                }
            } else {
                *out++ = *it;
            }
        }
        current.erase(out, current.end());
    }

    // Bullet's cache holds the pairs in the order of its own history, and a crowd
    // striking at once makes a hundred thousand of them. Keys are small numbers, so
    // the pairs go by a radix sort of their two keys; only a run of equal keys (a key
    // that two colliders share) is then sorted by the whole order.
    void sortCurrent() {
        const std::size_t n = current.size();
        ColliderKey most = 0;
        for (const Pair& p : current) {
            most = std::max({most, p.keyA, p.keyB});
        }
        const int bits = std::bit_width(most);
        if (n < 256 || 2 * bits > 64) {
            std::sort(current.begin(), current.end(), pairLess);
            return;
        }
        makeRoom(sortKeys, n);
        makeRoom(sortScratch, n);
        sortKeys.resize(n);
        sortScratch.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            sortKeys[i] = SortKey{(current[i].keyA << bits) | current[i].keyB, static_cast<std::uint32_t>(i)};
        }
        constexpr int kDigit = 11;
        constexpr std::uint64_t kMask = (1u << kDigit) - 1;
        for (int shift = 0; shift < 2 * bits; shift += kDigit) {
            std::array<std::uint32_t, 1u << kDigit> starts{};
            for (const SortKey& k : sortKeys) {
                ++starts[(k.key >> shift) & kMask];
            }
            std::uint32_t sum = 0;
            for (std::uint32_t& s : starts) {
                sum += std::exchange(s, sum);
            }
            for (const SortKey& k : sortKeys) {
                sortScratch[starts[(k.key >> shift) & kMask]++] = k;
            }
            sortKeys.swap(sortScratch);
        }
        // The pairs move to their places within their own buffer, one cycle of the order
        // at a time: a second buffer as large is that much more fresh memory to fault in
        // when a crowd first strikes.
        for (std::size_t i = 0; i < n; ++i) {
            if (sortKeys[i].index == i) {
                continue;
            }
            const Pair first = current[i];
            std::size_t to = i;
            for (;;) {
                const std::size_t from = std::exchange(sortKeys[to].index, static_cast<std::uint32_t>(to));
                if (from == i) {
                    current[to] = first;
                    break;
                }
                current[to] = current[from];
                to = from;
            }
        }
        for (std::size_t i = 0; i < n;) {
            std::size_t end = i + 1;
            while (end < n && sortKeys[end].key == sortKeys[i].key) {
                ++end;
            }
            if (end - i > 1) {
                std::sort(current.begin() + static_cast<std::ptrdiff_t>(i),
                          current.begin() + static_cast<std::ptrdiff_t>(end), pairLess);
            }
            i = end;
        }
    }

    bool stillValid(const Pair& p) const {
        return slots[p.a].alive && slots[p.b].alive && slots[p.a].epoch == p.epochA &&
               slots[p.b].epoch == p.epochB;
    }

    void emit(const Pair& p, int phase) {
        static constexpr PhysicsEventKind kTrigger[3] = {
            PhysicsEventKind::TriggerEnter, PhysicsEventKind::TriggerStay, PhysicsEventKind::TriggerExit};
        static constexpr PhysicsEventKind kContact[3] = {
            PhysicsEventKind::ContactBegin, PhysicsEventKind::ContactStay, PhysicsEventKind::ContactEnd};
        events.push_back(
            PhysicsEvent{p.trigger ? kTrigger[phase] : kContact[phase], p.keyA, p.keyB, p.normal, p.point});
    }

    void diffPairs() {
        events.clear();
        makeRoom(events, previous.size() + current.size());
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && pairLess(previous[i], current[j]))) {
                if (stillValid(previous[i])) {
                    emit(previous[i], 2);
                }
                ++i;
            } else if (i == previous.size() || pairLess(current[j], previous[i])) {
                emit(current[j], 0);
                ++j;
            } else {
                emit(current[j], stillValid(previous[i]) ? 1 : 0);
                ++i;
                ++j;
            }
        }
        previous.swap(current);
    }

    struct Hit {
        bool hit = false;
        float fraction = 1.0f;
        btVector3 normal{0.0f, 0.0f, 0.0f};
    };

    Hit sweep(const Collider& c, const btVector3& from, const btVector3& to) const {
        SweepCallback callback(from, to, c.object.get());
        world.convexSweepTest(static_cast<const btConvexShape*>(c.shape.get()),
                              btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), callback);
        if (!callback.hasHit()) {
            return {};
        }
        return Hit{true, callback.m_closestHitFraction, callback.m_hitNormalWorld.normalized()};
    }
};

PhysicsWorld::PhysicsWorld(glm::vec3 gravity) : impl_(std::make_unique<Impl>(gravity)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(glm::vec3 gravity) {
    impl_->world.setGravity(toBt(gravity));
}

glm::vec3 PhysicsWorld::gravity() const {
    return toGlm(impl_->world.getGravity());
}

PhysicsHandle PhysicsWorld::addCollider(ColliderKey key, const ShapeDesc& shape, glm::vec3 scale,
                                        const Pose& pose, bool trigger, bool enabled) {
    const std::uint32_t index = impl_->allocate();
    Collider& c = impl_->slots[index];
    c.key = key;
    c.kind = Kind::Placed;
    c.trigger = trigger;
    c.enabled = enabled;
    c.pose = pose;
    c.shape = makeShape(shape, scale, c.offset);
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setWorldTransform(Impl::worldTransform(c));
    c.object->setUserIndex(static_cast<int>(index));
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    impl_->pending.push_back(index);
    return index;
}

PhysicsHandle PhysicsWorld::addBody(ColliderKey key, const BodyDesc& body, const ShapeDesc* shape,
                                    glm::vec3 scale, const Pose& pose, bool trigger, bool enabled) {
    const std::uint32_t index = impl_->allocate();
    Collider& c = impl_->slots[index];
    c.key = key;
    c.kind = body.kinematic ? Kind::Kinematic : Kind::Dynamic;
    c.trigger = trigger;
    c.enabled = enabled;
    c.pose = pose;
    c.mass = std::max(body.mass, kMinMass);
    c.drag = std::max(body.drag, 0.0f);
    c.useGravity = body.useGravity;
    c.linearFactor = btVector3(body.freezePosition[0] ? 0.0f : 1.0f, body.freezePosition[1] ? 0.0f : 1.0f,
                               body.freezePosition[2] ? 0.0f : 1.0f);
    if (shape) {
        c.shape = makeShape(*shape, scale, c.offset);
    } else {
        c.hasShape = false;
        c.shape = std::make_unique<btEmptyShape>();
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape.get());
    auto rigid = std::make_unique<btRigidBody>(info);
    const btTransform transform = Impl::worldTransform(c);
    rigid->setWorldTransform(transform);
    rigid->setInterpolationWorldTransform(transform);
    rigid->setUserIndex(static_cast<int>(index));
    rigid->setLinearFactor(c.linearFactor);
    rigid->setAngularFactor(btVector3(body.freezeRotation[0] ? 0.0f : 1.0f,
                                      body.freezeRotation[1] ? 0.0f : 1.0f,
                                      body.freezeRotation[2] ? 0.0f : 1.0f));
    int flags = rigid->getCollisionFlags();
    if (trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    if (body.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    rigid->setCollisionFlags(flags);
    if (c.kind == Kind::Dynamic && c.hasShape && !trigger) {
        // A body thrown fast (a player struck by a charge) would pass a thin wall within one
        // step; past its own half-width in a step it sweeps a sphere and stops at the wall.
        btVector3 low;
        btVector3 high;
        c.shape->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 half = (high - low) * 0.5f;
        const btScalar radius = std::max(std::min({half.x(), half.y(), half.z()}), kMinExtent);
        rigid->setCcdMotionThreshold(radius);
        rigid->setCcdSweptSphereRadius(radius * 0.9f);
    }
    c.object = std::move(rigid);
    if (c.kind == Kind::Dynamic) {
        impl_->setDynamicMass(c);
        impl_->dynamics.push_back(index);
    }
    impl_->pending.push_back(index);
    impl_->applyGravitySetting(c);
    return index;
}

PhysicsHandle PhysicsWorld::addCharacter(ColliderKey key, float radius, float height, glm::vec3 center,
                                         const Pose& pose, bool enabled) {
    const std::uint32_t index = impl_->allocate();
    Collider& c = impl_->slots[index];
    c.key = key;
    c.kind = Kind::Character;
    c.enabled = enabled;
    c.pose = pose;
    c.offset = toBt(center);
    const float r = std::max(radius, kMinExtent);
    c.shape = std::make_unique<btCapsuleShape>(r, std::max(height - 2.0f * r, 0.0f));
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setWorldTransform(Impl::worldTransform(c));
    c.object->setUserIndex(static_cast<int>(index));
    c.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    impl_->pending.push_back(index);
    return index;
}

void PhysicsWorld::addPending() {
    impl_->flush();
}

void PhysicsWorld::remove(PhysicsHandle handle) {
    Collider* c = impl_->find(handle);
    if (!c) {
        return;
    }
    impl_->removeFromWorld(*c);
    if (c->kind == Kind::Dynamic) {
        auto& d = impl_->dynamics;
        d.erase(std::find(d.begin(), d.end(), handle));
    }
    c->object.reset();
    c->shape.reset();
    c->alive = false;
    ++c->epoch;
    impl_->freeSlots.push_back(handle);
}

void PhysicsWorld::setEnabled(PhysicsHandle handle, bool enabled) {
    Collider* c = impl_->find(handle);
    if (!c || c->enabled == enabled) {
        return;
    }
    c->enabled = enabled;
    if (!enabled) {
        ++c->epoch;
    }
    impl_->refilter(*c);
    impl_->applyGravitySetting(*c);
}

void PhysicsWorld::setTrigger(PhysicsHandle handle, bool trigger) {
    Collider* c = impl_->find(handle);
    if (!c || c->kind == Kind::Character || c->trigger == trigger) {
        return;
    }
    c->trigger = trigger;
    ++c->epoch;
    const int flags = c->object->getCollisionFlags();
    c->object->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                         : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    impl_->refilter(*c);
    impl_->applyGravitySetting(*c);
}

void PhysicsWorld::setMaterial(PhysicsHandle handle, const PhysicsMaterial& material) {
    Collider* c = impl_->find(handle);
    if (!c || c->kind == Kind::Character) {
        return;
    }
    // Contact points found from now on use it.
    const float bounciness = std::clamp(material.bounciness, 0.0f, 1.0f);
    c->object->setFriction(std::max(material.friction, 0.0f));
    c->object->setRestitution(bounciness);
    // Bullet's solver already acts on a surface a body comes within 2 cm of, stopping
    // it short, and takes that gap off the bounce (up to 1 m/s of it at 0.02 s): pairs
    // with a bouncy party act only once they touch, so the bounce keeps its share.
    c->object->setContactProcessingThreshold(bounciness > 0.0f ? 0.0f : BT_LARGE_FLOAT);
}

PhysicsMaterial PhysicsWorld::material(PhysicsHandle handle) const {
    const Collider* c = impl_->find(handle);
    if (!c) {
        return {};
    }
    return PhysicsMaterial{c->object->getFriction(), c->object->getRestitution()};
}

void PhysicsWorld::setPose(PhysicsHandle handle, const Pose& pose) {
    Collider* c = impl_->find(handle);
    if (!c) {
        return;
    }
    // Handing over a pose moves the collider between Bullet's trees and has its pairs
    // tested again; one that stands where it stood needs neither.
    const Pose now = Impl::poseOf(*c);
    if (now.position == pose.position && now.rotation == pose.rotation) {
        return;
    }
    c->pose = pose;
    c->object->setUserIndex2(static_cast<int>(impl_->passes));
    const btTransform transform = Impl::worldTransform(*c);
    c->object->setWorldTransform(transform);
    c->object->setInterpolationWorldTransform(transform);
    // A collider switched off meets nothing, yet a move would have Bullet look its box
    // up in the trees; it is put where it stands when it is switched on again.
    if (c->inWorld && c->enabled) {
        impl_->world.updateSingleAabb(c->object.get());
    }
}

Pose PhysicsWorld::pose(PhysicsHandle handle) const {
    const Collider* c = impl_->find(handle);
    return c ? Impl::poseOf(*c) : Pose{};
}

glm::vec3 PhysicsWorld::velocity(PhysicsHandle handle) const {
    const Collider* c = impl_->find(handle);
    if (!c || c->kind != Kind::Dynamic) {
        return glm::vec3(0.0f);
    }
    return toGlm(c->body()->getLinearVelocity());
}

void PhysicsWorld::setVelocity(PhysicsHandle handle, glm::vec3 velocity) {
    Collider* c = impl_->find(handle);
    if (!c || c->kind != Kind::Dynamic) {
        return;
    }
    c->body()->setLinearVelocity(toBt(velocity) * c->linearFactor);
}

void PhysicsWorld::setKinematic(PhysicsHandle handle, bool kinematic) {
    Collider* c = impl_->find(handle);
    if (!c || (c->kind != Kind::Dynamic && c->kind != Kind::Kinematic) ||
        (c->kind == Kind::Kinematic) == kinematic) {
        return;
    }
    btRigidBody* body = c->body();
    c->pose = Impl::poseOf(*c);
    const bool wasInWorld = c->inWorld;
    impl_->removeFromWorld(*c);
    auto& d = impl_->dynamics;
    if (kinematic) {
        c->kind = Kind::Kinematic;
        d.erase(std::find(d.begin(), d.end(), handle));
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        body->updateInertiaTensor();
        body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    } else {
        c->kind = Kind::Dynamic;
        d.push_back(handle);
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        impl_->setDynamicMass(*c);
    }
    if (wasInWorld) {
        impl_->addToWorld(*c);
    }
    impl_->applyGravitySetting(*c);
}

void PhysicsWorld::setUseGravity(PhysicsHandle handle, bool useGravity) {
    Collider* c = impl_->find(handle);
    if (!c) {
        return;
    }
    c->useGravity = useGravity;
    impl_->applyGravitySetting(*c);
}

void PhysicsWorld::setDrag(PhysicsHandle handle, float drag) {
    if (Collider* c = impl_->find(handle)) {
        c->drag = std::max(drag, 0.0f);
    }
}

void PhysicsWorld::setMass(PhysicsHandle handle, float mass) {
    Collider* c = impl_->find(handle);
    if (!c) {
        return;
    }
    c->mass = std::max(mass, kMinMass);
    if (c->kind == Kind::Dynamic) {
        impl_->setDynamicMass(*c);
    }
}

CharacterMoveResult PhysicsWorld::moveCharacter(PhysicsHandle handle, glm::vec3 displacement) {
    Collider* c = impl_->find(handle);
    if (!c || c->kind != Kind::Character) {
        return {};
    }
    if (!c->enabled) {
        c->grounded = false;
        return {};
    }
    impl_->flush();
    const btVector3 start = c->object->getWorldTransform().getOrigin();
    btVector3 position = start;
    btVector3 remaining = toBt(displacement);
    bool grounded = false;
    for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i) {
        const Impl::Hit hit = impl_->sweep(*c, position, position + remaining);
        if (!hit.hit) {
            position += remaining;
            break;
        }
        // Stop at the surface, step back off it by the skin, then slide the rest along it.
        position += remaining * hit.fraction + hit.normal * kSkin;
        if (hit.normal.y() > kGroundNormalY) {
            grounded = true;
        }
        btVector3 rest = remaining * (1.0f - hit.fraction);
        remaining = rest - hit.normal * rest.dot(hit.normal);
    }
    if (!grounded && displacement.y <= 0.0f) {
        const Impl::Hit probe = impl_->sweep(*c, position, position - btVector3(0.0f, kGroundProbe, 0.0f));
        grounded = probe.hit && probe.normal.y() > kGroundNormalY;
    }
    const glm::vec3 moved = toGlm(position - start);
    c->grounded = grounded;
    if (moved != glm::vec3(0.0f)) {
        c->pose.position += moved;
        c->object->setUserIndex2(static_cast<int>(impl_->passes));
        c->object->setWorldTransform(Impl::worldTransform(*c));
        impl_->world.updateSingleAabb(c->object.get());
    }
    return {moved, grounded};
}

bool PhysicsWorld::isGrounded(PhysicsHandle handle) const {
    const Collider* c = impl_->find(handle);
    return c && c->grounded;
}

void PhysicsWorld::step(float seconds) {
    Impl& w = *impl_;
    w.flush();
    if (w.batchRemovalDue) {
        w.pairs.removeFilteredPairs(&w.dispatcher);
        w.batchRemovalDue = false;
    }
    w.pairsSwitchedOff = 0;
    movedBodies_.clear();
    if (!(seconds > 0.0f)) {
        w.events.clear();
        return;
    }
    // Bullet detects before it solves, so its own pass sees the poses the step
    // started from; what moved by code since the last pass is tested there.
    w.world.pairsOnly = true;
    w.dispatcher.triggersDue = false;
    w.world.stepSimulation(seconds, 0, seconds);
    w.world.pairsOnly = false;
    w.dispatcher.triggersDue = true;
    ++w.passes;
    for (const std::uint32_t index : w.dynamics) {
        Collider& c = w.slots[index];
        c.object->setUserIndex2(static_cast<int>(w.passes));
        movedBodies_.emplace_back(c.key, Impl::bodyPose(c));
    }
    // Events tell how things stand after the step: detect again, for the pairs of
    // what the step moved. The next step's solver starts from these points.
    w.world.performDiscreteCollisionDetection();
    ++w.passes;
    w.collectPairs();
    w.diffPairs();
}

const std::vector<PhysicsEvent>& PhysicsWorld::events() const {
    return impl_->events;
}

} // namespace platform
