#pragma once
#include <cstdint>
#include <exception>
#include <string>

#include "platform/CreationOrderPool.h"
#include "platform/GameObject.h"
#include "platform/Sequence.h"

namespace platform {

struct TypeInfo;
class World;
class Time;
class Input;

// The other party of a trigger or contact event.
struct Collision {
    GameObject* other = nullptr; // the other collider's object
    Collider* otherCollider = nullptr;
    Vec3 normal{0.0f}; // contacts: points from the other party towards this one
    Vec3 point{0.0f};
    const std::string& tag() const { return other->tag(); }
    bool compareTag(const std::string& t) const { return other->tag() == t; }
};

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0.0f}; // overlay pixels, origin bottom left
};

// The engine's calls into a behaviour, as named in reports of a missing reference.
enum class Callback : std::uint8_t {
    Made,
    Enabled,
    Disabled,
    Create,
    PhysicsTick,
    FrameTick,
    LateTick,
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    ContactBegin,
    ContactStay,
    ContactEnd,
    PointerDown,
    Drag,
    PointerUp,
    Operation,
    Sequence,
    ApplicationQuit,
};
const char* callbackName(Callback callback);

class Behaviour;
// Logs a missing reference met in a callback, once per behaviour and callback.
void reportMissingReference(const Behaviour& behaviour, Callback callback, const std::exception& error,
                            const std::string& detail = {});

// Runs one callback; a missing reference ends that callback alone. Costs nothing
// while no reference is missing.
template <class F> void runGuarded(const Behaviour& behaviour, Callback callback, F&& call) {
    try {
        call();
    } catch (const MissingReference& error) {
        reportMissingReference(behaviour, callback, error);
    }
}

class Behaviour {
  public:
    virtual ~Behaviour() = default;
    // Side by side in creation order, as the tick passes visit them.
    static void* operator new(std::size_t size) { return poolAllocate(size); }
    static void operator delete(void* memory, std::size_t size) { poolFree(memory, size); }

    // Engine callbacks; see docs/engine.md for when each one runs.
    virtual void onMade() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onCreate() {}
    virtual void onPhysicsTick() {}
    virtual void onFrameTick() {}
    virtual void onLateTick() {}
    virtual void onTriggerEnter(const Collision&) {}
    virtual void onTriggerStay(const Collision&) {}
    virtual void onTriggerExit(const Collision&) {}
    virtual void onContactBegin(const Collision&) {}
    virtual void onContactStay(const Collision&) {}
    virtual void onContactEnd(const Collision&) {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onApplicationQuit() {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the scene: the behaviour acts.
    bool isActing() const { return enabled_ && object_->activeInHierarchy() && !object_->isDestroyed(); }

    GameObject& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    World& world() const { return object_->world(); }
    Time& time() const;
    Input& input() const;
    const TypeInfo& type() const { return *type_; }

    SequenceHandle startSequence(Sequence sequence);
    void stopSequence(SequenceHandle handle);
    void stopAllSequences();

  private:
    friend class World;
    friend class GameObject;
    friend class TypeRegistry;
    friend class SceneLoader;
    friend void reportMissingReference(const Behaviour&, Callback, const std::exception&, const std::string&);
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false; // creation step has run
    bool startQueued_ = false;
    bool made_ = false;                        // its made call has run
    bool wasActing_ = false;                   // last enabled/disabled callback said "enabled"
    mutable std::uint32_t reportedFaults_ = 0; // one bit per callback already reported
};

} // namespace platform
