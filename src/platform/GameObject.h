#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/CreationOrderPool.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {

class Behaviour;
class World;
class GameObject;

// Position, rotation and scale, local to the parent; world values derive from the
// chain. They are cached: a change marks the subtree below it stale, and a read
// recomputes only what is stale, so reads cost O(1) amortised at any depth.
class Transform {
  public:
    Vec3 position() const;
    void setPosition(Vec3 position);
    Quat rotation() const;
    void setRotation(const Quat& rotation);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 lossyScale() const;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 position);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& rotation);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 scale);

    Vec3 forward() const { return forwardOf(rotation()); }
    Vec3 right() const { return rightOf(rotation()); }
    Vec3 up() const { return upOf(rotation()); }
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Moves by a displacement given in the transform's own axes.
    void translateLocal(Vec3 localDelta) { setPosition(position() + rotation() * localDelta); }
    // Turns by Euler angles (degrees) about the transform's own axes.
    void rotateLocal(Vec3 degrees) { setRotation(rotation() * quatFromEuler(degrees)); }
    void lookAt(Vec3 worldPoint) { setRotation(lookRotation(worldPoint - position())); }

    GameObject& object() const { return *owner_; }
    Transform* parent() const;

  private:
    friend class GameObject;
    friend class World;
    friend class SceneLoader;
    void changed();
    // Marks this transform's world values and those of its subtree stale. A stale
    // transform's subtree is stale too, so the walk stops at one already stale.
    void invalidateWorld();
    void updateWorld() const;
    // The world values, kept by the owner after its other parts: the transform itself
    // stays as small as the tick loops' prefetching expects.
    struct WorldCache {
        bool stale = true;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
    };
    WorldCache& cache() const;
    GameObject* owner_ = nullptr;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
};

class GameObject {
  public:
    GameObject(World& world, std::string name);
    ~GameObject();
    // Side by side in creation order, as the tick passes read them.
    static void* operator new(std::size_t size) { return poolAllocate(size); }
    static void operator delete(void* memory, std::size_t size) { poolFree(memory, size); }
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool isTemplate() const { return isTemplate_; }
    bool isDestroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* findChild(const std::string& name) const;
    // Slash-separated path below this object ("Canvas/Button").
    GameObject* findPath(const std::string& path) const;
    std::string path() const;

    World& world() const { return *world_; }
    ObjectRef handle() const;

    // Components (null when absent).
    Collider* collider() const { return colliders_.empty() ? nullptr : colliders_.front().get(); }
    const std::vector<std::unique_ptr<Collider>>& colliders() const { return colliders_; }
    RigidBody* rigidBody() const { return rigidBody_.get(); }
    CharacterMover* characterMover() const { return mover_.get(); }
    Animator* animator() const { return animator_.get(); }
    AudioSource* audioSource() const { return audio_.get(); }
    Widget* widget() const { return widget_.get(); }
    Look* look() const { return look_.get(); }
    Camera* camera() const { return camera_.get(); }

    Collider& addCollider(const ShapeDesc& shape, bool trigger = false, bool enabled = true);
    RigidBody& addRigidBody(const BodyDesc& desc = {});
    CharacterMover& addCharacterMover();
    Animator& addAnimator();
    AudioSource& addAudioSource();
    Widget& addWidget(Widget::Kind kind);
    Look& addLook(const Look& look);
    Camera& addCamera(const Camera& camera);

    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    Behaviour* behaviour(const std::string& typeName) const;
    template <class T> T* getBehaviour() const {
        for (const auto& b : behaviours_) {
            if (auto* typed = dynamic_cast<T*>(b.get())) {
                return typed;
            }
        }
        return nullptr;
    }
    // Adds a behaviour of a registered type (scene data or code); returns it.
    Behaviour& addBehaviour(const std::string& typeName);

    // The nearest canvas among this object and its ancestors.
    GameObject* rootCanvas() const;

  private:
    friend class World;
    friend class Transform;
    friend class SceneLoader;
    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // set when it joins the scene
    bool isTemplate_ = false;
    bool destroyed_ = false;
    bool made_ = false;
    bool physicsDirty_ = false;
    std::uint32_t slot_ = 0;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Collider>> colliders_;
    std::unique_ptr<RigidBody> rigidBody_;
    std::unique_ptr<CharacterMover> mover_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<AudioSource> audio_;
    std::unique_ptr<Widget> widget_;
    std::unique_ptr<Look> look_;
    std::unique_ptr<Camera> camera_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    mutable Transform::WorldCache worldCache_;
};

template <> struct RefAccess<GameObject> {
    static GameObject* from(GameObject& object) { return &object; }
};
template <> struct RefAccess<Transform> {
    static Transform* from(GameObject& object) { return &object.transform(); }
};
template <> struct RefAccess<Collider> {
    static Collider* from(GameObject& object) { return object.collider(); }
};
template <> struct RefAccess<RigidBody> {
    static RigidBody* from(GameObject& object) { return object.rigidBody(); }
};
template <> struct RefAccess<CharacterMover> {
    static CharacterMover* from(GameObject& object) { return object.characterMover(); }
};
template <> struct RefAccess<Animator> {
    static Animator* from(GameObject& object) { return object.animator(); }
};
template <> struct RefAccess<AudioSource> {
    static AudioSource* from(GameObject& object) { return object.audioSource(); }
};
template <> struct RefAccess<Widget> {
    static Widget* from(GameObject& object) { return object.widget(); }
};
// Any behaviour type: the first one of that type on the object.
template <class T> struct RefAccess {
    static T* from(GameObject& object) { return object.getBehaviour<T>(); }
};

} // namespace platform
