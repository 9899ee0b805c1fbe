#pragma once
// Handles for references that can die. A handle names an object slot and the
// generation it was given; destroying the object bumps the generation, so every
// old handle reads as absent from that moment, long before its memory goes.
// Reading through an absent handle throws MissingReference; the engine catches
// it around every callback, so a scene with an unset reference never crashes.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace platform {

class GameObject;
class World;

// Thrown when code reads through a reference that is unset, destroyed, or
// whose object lacks the part it names.
class MissingReference : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Out of line, so the hot paths stay small.
[[noreturn]] void throwMissingObject();
[[noreturn]] void throwMissingPart(const GameObject& object, const std::type_info& part);

class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(World* world, std::uint32_t index, std::uint32_t generation)
        : world_(world), index_(index), generation_(generation) {}
    ObjectRef(GameObject* object); // null gives an absent handle
    ObjectRef(const GameObject* object) : ObjectRef(const_cast<GameObject*>(object)) {}

    GameObject* get() const;
    GameObject* operator->() const {
        GameObject* object = get();
        if (object == nullptr) {
            throwMissingObject();
        }
        return object;
    }
    GameObject& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& other) const {
        return world_ == other.world_ && index_ == other.index_ && generation_ == other.generation_;
    }
    bool isNull() const { return world_ == nullptr; }

  private:
    World* world_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// How a typed reference reaches its target from the object it points at.
template <class T> struct RefAccess;

// A reference to an object or to a part of it (a behaviour, a component).
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(ObjectRef object) : object_(object) {}
    Ref(GameObject* object) : object_(object) {}

    T* get() const {
        GameObject* object = object_.get();
        return object ? RefAccess<T>::from(*object) : nullptr;
    }
    T* operator->() const {
        GameObject* object = object_.get();
        if (object == nullptr) {
            throwMissingObject();
        }
        T* part = RefAccess<T>::from(*object);
        if (part == nullptr) {
            throwMissingPart(*object, typeid(T));
        }
        return part;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    const ObjectRef& object() const { return object_; }

  private:
    ObjectRef object_;
};

} // namespace platform
