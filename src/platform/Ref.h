#pragma once
// Handles for references that can die. A handle names an object slot and the
// generation it was given; destroying the object bumps the generation, so every
// old handle reads as absent from that moment, long before its memory goes.
#include <cstdint>

namespace platform {

class GameObject;
class World;

class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(World* world, std::uint32_t index, std::uint32_t generation)
        : world_(world), index_(index), generation_(generation) {}
    ObjectRef(GameObject* object); // null gives an absent handle
    ObjectRef(const GameObject* object) : ObjectRef(const_cast<GameObject*>(object)) {}

    GameObject* get() const;
    GameObject* operator->() const { return get(); }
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
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    const ObjectRef& object() const { return object_; }

  private:
    ObjectRef object_;
};

} // namespace platform
