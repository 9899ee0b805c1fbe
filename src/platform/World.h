#pragma once
// The engine: the scene's objects, the frame loop and the services behaviours use.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Adverts.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/PhysicsWorld.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"
#include "platform/Time.h"

namespace platform {

class SceneLoader;
struct SceneFault;

struct WorldOptions {
    std::string assetsDir = FISTFALL_ASSETS_DIR;
    std::uint64_t seed = 1;
    double advertLoadDelay = 1.0;
    // Unset required references and missing needed parts fail a scene load instead of warning.
    bool strictScenes = false;
    // Times the physics steps for the frame meter. Off, a frame reads no clock (under
    // WebAssembly every read is a call out to the host).
    bool timePhysics = false;
};

class World {
  public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- the frame ---------------------------------------------------------
    // Runs one frame of `realDeltaTime` seconds in the engine's fixed order.
    void runFrame(double realDeltaTime);
    // Tells every acting behaviour the game is closing.
    void quit();
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }
    // Asks whatever runs the world (the window, the browser) for something beyond the
    // rules, such as keeping a replay; asked twice before it is taken, it stays one.
    void askHost(const std::string& what) {
        if (std::find(hostRequests_.begin(), hostRequests_.end(), what) == hostRequests_.end()) {
            hostRequests_.push_back(what);
        }
    }
    std::vector<std::string> takeHostRequests() { return std::exchange(hostRequests_, {}); }

    // --- objects -----------------------------------------------------------
    GameObject& createObject(const std::string& name, GameObject* parent = nullptr);
    // A deep copy of `original` (a template or a scene object) at a pose.
    GameObject* instantiate(const GameObject& original, Vec3 position, const Quat& rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const TemplateRef& original, Vec3 position, const Quat& rotation);
    GameObject* instantiate(const GameObject& original);
    // A deep copy that is not yet in play (the scene loader finishes it).
    GameObject* instantiateDetached(const GameObject& original, GameObject* parent);
    // Removes from play at once (or after `delay` seconds of game time).
    void destroy(GameObject* object, float delay = 0.0f);

    GameObject* find(const std::string& name) const;       // first active match
    GameObject* findWithTag(const std::string& tag) const; // first active match
    GameObject* findPath(const std::string& path) const;   // "Canvas/Button", active or not
    template <class T> T* findBehaviour() const {
        for (Behaviour* b : behaviours_) {
            if (b->object().activeInHierarchy() && !b->object().isDestroyed()) {
                if (auto* typed = dynamic_cast<T*>(b)) {
                    return typed;
                }
            }
        }
        return nullptr;
    }
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Every live scene object, depth first in scene order.
    std::vector<GameObject*> allObjects() const;
    // The same list, kept until an object is made or destroyed (the only changes to
    // the hierarchy), for walks that run every frame. Not to be held across either.
    const std::vector<GameObject*>& objectsInOrder() const;
    // Grows whenever an object is made or destroyed: unchanged, the same objects stand.
    std::uint64_t populationChanges() const { return populationChanges_; }
    GameObject* resolve(std::uint32_t index, std::uint32_t generation) const {
        return index < slots_.size() && slots_[index].generation == generation ? slots_[index].object.get()
                                                                               : nullptr;
    }
    ObjectRef handleOf(const GameObject& object) const {
        return ObjectRef(const_cast<World*>(this), object.slot_, slots_[object.slot_].generation);
    }

    // --- scenes ------------------------------------------------------------
    // Loads at once, replacing the current scene (tests and the runner's first load).
    void loadSceneNow(int buildIndex);
    void loadSceneFileNow(const std::string& path);
    // Builds a scene (a file, or a build index in digits) and its templates without playing
    // them, and lists every fault; the world is left without a scene.
    std::vector<SceneFault> checkScene(const std::string& fileOrIndex);
    // Loads every template of the assets folder and lists the faults of each.
    std::vector<SceneFault> checkTemplates();
    // Replaces the current scene at the end of this frame.
    void loadScene(int buildIndex) { pendingScene_ = buildIndex; }
    int sceneIndex() const { return sceneIndex_; }
    const std::string& sceneFile() const { return sceneFile_; }
    int sceneCount() const;
    TemplateRef templateNamed(const std::string& name);
    const std::string& assetsDir() const { return options_.assetsDir; }

    // --- services ----------------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Audio& audio() { return audio_; }
    AdService& adverts() { return *adverts_; }
    void setAdService(std::unique_ptr<AdService> service) { adverts_ = std::move(service); }
    PhysicsWorld& physics() { return *physics_; }
    // Wall time of the last frame's physics steps, for the frame meter (with `timePhysics`,
    // else 0); never read by play.
    double lastPhysicsSeconds() const { return physicsSeconds_; }
    Scheduler& scheduler() { return scheduler_; }

    // --- UI pointer events (queued, delivered at the start of the next frame)
    void pointerDown(int pointerId, Vec2 position);
    void pointerDrag(int pointerId, Vec2 position);
    void pointerUp(int pointerId, Vec2 position);
    // The topmost widget under a point that takes pointer events.
    GameObject* widgetAt(Vec2 position) const;
    GameObject* pointerTarget(int pointerId) const;
    // True while a pointer that went down on `object` is still down (a held button).
    bool isPressed(const GameObject& object) const;
    struct PendingPointer {
        enum class Kind { Down, Drag, Up } kind;
        int pointerId;
        Vec2 position;
    };
    // What the next frame will deliver, in order: all a run's input comes this way.
    const std::vector<PendingPointer>& pendingPointers() const { return pendingPointers_; }
    // Runs a bound operation; false when its target or operation is missing.
    bool invoke(const UiBinding& binding, const Json& valueArgument = Json());

    // --- engine internals used by components ----------------------------------
    void transformChanged(GameObject& object);
    void colliderEnabledChanged(Collider& collider);
    void colliderTriggerChanged(Collider& collider);
    void behaviourEnabledChanged(Behaviour& behaviour);
    void objectActiveChanged(GameObject& object);
    void bodyChanged(RigidBody& body);
    void moveCharacter(CharacterMover& mover, Vec3 displacement);
    Vec3 bodyVelocity(const RigidBody& body) const;
    void setBodyVelocity(RigidBody& body, Vec3 velocity);
    Behaviour& attachBehaviour(GameObject& object, std::unique_ptr<Behaviour> behaviour);
    // Brings a freshly built tree into play: physics, made and enabled calls.
    void addToScene(GameObject& root);
    void markAsTemplate(GameObject& root);

  private:
    friend class SceneLoader;
    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 1;
    };
    struct PressedPointer {
        ObjectRef target;
    };
    struct DelayedDestroy {
        ObjectRef object;
        double dueTime;
    };

    void deliverPointerEvents();
    void runCreationSteps();
    void enlist(Behaviour& behaviour);
    template <void (Behaviour::*Hook)(), Callback Kind> void tickPass(const std::vector<Behaviour*>& tickers);
    void ensureCreated(Behaviour& behaviour);
    void runPhysics();
    void physicsStep();
    void deliverPhysicsEvents();
    void syncTransformsToPhysics();
    void endOfFrame();
    void activate(GameObject& object);
    void deactivate(GameObject& object);
    void refreshActivation(GameObject& object, bool parentActive);
    void updateActing(Behaviour& behaviour);
    void registerPhysics(GameObject& object);
    void unregisterPhysics(GameObject& object);
    void destroyNow(GameObject& object);
    void clearScene();
    void freeDestroyed();
    Pose worldPose(const GameObject& object) const;

    WorldOptions options_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> templates_;
    std::vector<Behaviour*> behaviours_; // scene behaviours in creation order
    // The same, narrowed to those whose type has each tick.
    std::vector<Behaviour*> physicsTickers_;
    std::vector<Behaviour*> frameTickers_;
    std::vector<Behaviour*> lateTickers_;
    std::vector<Behaviour*> startQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<GameObject>> toFree_;
    std::vector<GameObject*> physicsDirty_;
    bool behavioursDirty_ = false;
    std::uint64_t populationChanges_ = 0;
    mutable std::vector<GameObject*> objectsInOrder_;
    mutable std::vector<GameObject*> widgetsInOrder_; // those of them with a widget
    mutable std::uint64_t objectsInOrderOf_ = ~std::uint64_t{0};

    Time time_;
    Input input_;
    Random random_;
    Audio audio_;
    std::unique_ptr<AdService> adverts_;
    std::unique_ptr<PhysicsWorld> physics_;
    Scheduler scheduler_;

    struct KeyTarget {
        void* part = nullptr;
        int kind = 0; // 0 collider, 1 body, 2 character
        GameObject* object = nullptr;
    };
    // Indexed by key: keys are handed out in order and never reused, and every event
    // of a step looks up both its parties.
    std::vector<KeyTarget> keys_;
    ColliderKey nextKey_ = 1;
    const KeyTarget* keyTarget(ColliderKey key) const {
        return key < keys_.size() && keys_[key].object ? &keys_[key] : nullptr;
    }
    void forgetKey(ColliderKey key) {
        if (key < keys_.size()) {
            keys_[key] = KeyTarget{};
        }
    }

    std::vector<PendingPointer> pendingPointers_;
    std::map<int, PressedPointer> pressed_;

    std::unique_ptr<SceneLoader> loader_;
    int sceneIndex_ = -1;
    std::string sceneFile_;
    std::optional<int> pendingScene_;
    double physicsSeconds_ = 0.0;
    bool quitRequested_ = false;
    std::vector<std::string> hostRequests_;
};

} // namespace platform
