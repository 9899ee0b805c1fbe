/*
 * Runs the game: it owns the objects, drives each frame and tells behaviours what happens to them.
 * runFrame advances the clocks, then delivers pointer events, runs creation steps, physics in
 * fixed steps, frame ticks, due sequences and late ticks, and leaves delayed destruction, scene
 * changes and the freeing of memory to endOfFrame. Objects live in slots with a generation, so a
 * handle to a destroyed one stops resolving. destroyNow takes an object out of play at once but
 * parks its memory in toFree_, because the lists of behaviours and running callbacks may still
 * point at it.
 */
#include "platform/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "platform/Log.h"
#include "platform/SceneLoader.h"

namespace platform {

namespace {
// Sums of frame times can fall a hair short of a whole step through rounding; this much is
// forgiven so the step is not put off by a frame.
constexpr double kStepTolerance = 1e-9;
// How many behaviours ahead the tick passes ask memory for their objects.
constexpr std::size_t kTickPrefetch = 16;

void collectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (GameObject* child : object.children()) {
        collectSubtree(*child, out);
    }
}
} // namespace

const char* callbackName(Callback callback) {
    switch (callback) {
    case Callback::Made:
        return "made";
    case Callback::Enabled:
        return "enabled";
    case Callback::Disabled:
        return "disabled";
    case Callback::Create:
        return "creation step";
    case Callback::PhysicsTick:
        return "physics tick";
    case Callback::FrameTick:
        return "frame tick";
    case Callback::LateTick:
        return "late tick";
    case Callback::TriggerEnter:
        return "trigger enter";
    case Callback::TriggerStay:
        return "trigger stay";
    case Callback::TriggerExit:
        return "trigger exit";
    case Callback::ContactBegin:
        return "contact begin";
    case Callback::ContactStay:
        return "contact stay";
    case Callback::ContactEnd:
        return "contact end";
    case Callback::PointerDown:
        return "pointer down";
    case Callback::Drag:
        return "drag";
    case Callback::PointerUp:
        return "pointer up";
    case Callback::Operation:
        return "operation";
    case Callback::Sequence:
        return "timed sequence";
    case Callback::ApplicationQuit:
        return "application quit";
    }
    return "callback";
}

void reportMissingReference(const Behaviour& behaviour, Callback callback, const std::exception& error,
                            const std::string& detail) {
    const std::uint32_t bit = 1u << static_cast<unsigned>(callback);
    if (behaviour.reportedFaults_ & bit) {
        return;
    }
    behaviour.reportedFaults_ |= bit;
    std::string where = callbackName(callback);
    if (!detail.empty()) {
        where += " " + detail;
    }
    logError("missing reference: object '" + behaviour.object().path() + "', " + behaviour.type().name +
             ", " + where + ": " + error.what() + "; the rest of that call was skipped (reported once)");
}

Time& Behaviour::time() const {
    return world().time();
}
Input& Behaviour::input() const {
    return world().input();
}

SequenceHandle Behaviour::startSequence(Sequence sequence) {
    return world().scheduler().start(this, std::move(sequence));
}
void Behaviour::stopSequence(SequenceHandle handle) {
    world().scheduler().stop(this, handle);
}
void Behaviour::stopAllSequences() {
    world().scheduler().stopAll(this);
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    world().behaviourEnabledChanged(*this);
}

World::World(WorldOptions options)
    : options_(std::move(options)), random_(options_.seed),
      adverts_(std::make_unique<LocalAdService>(options_.advertLoadDelay)),
      physics_(std::make_unique<PhysicsWorld>()), loader_(std::make_unique<SceneLoader>(*this)) {
    slots_.push_back(Slot{}); // slot 0 stays empty so a zero handle never resolves
}

World::~World() {
    // Behaviours may hold sequences; end them before the objects go.
    for (GameObject* root : std::vector<GameObject*>(roots_)) {
        destroyNow(*root);
    }
    toFree_.clear();
}

// --- the frame ---------------------------------------------------------------

void World::runFrame(double realDeltaTime) {
    ++time_.frame_;
    // A frame of 0.5 s at scale 1 moves the game on by 0.1 s, so a stall slows play down instead
    // of making physics catch up with 25 steps. The cap applies after scaling, and unscaledTime_
    // takes the full 0.5 s.
    const double scaled =
        std::min(realDeltaTime * time_.timeScale_, static_cast<double>(Time::kMaxDeltaTime));
    time_.deltaTime_ = static_cast<float>(scaled);
    time_.gameTime_ += scaled;
    time_.unscaledTime_ += realDeltaTime;
    scheduler_.setClock(time_.gameTime_, time_.frame_);
    adverts_->update(time_.unscaledTime_);

    deliverPointerEvents();
    runCreationSteps();
    runPhysics();

    tickPass<&Behaviour::onFrameTick, Callback::FrameTick>(frameTickers_);
    scheduler_.resumeDue(time_.gameTime_, time_.frame_);
    tickPass<&Behaviour::onLateTick, Callback::LateTick>(lateTickers_);
    // Made during this frame (cloned or activated by a tick): the creation step still belongs to
    // this frame, so a lifetime that starts there counts from the moment of the clone.
    runCreationSteps();
    endOfFrame();
    input_.endFrame();
}

void World::quit() {
    for (Behaviour* b : std::vector<Behaviour*>(behaviours_)) {
        if (b->isActing()) {
            runGuarded(*b, Callback::ApplicationQuit, [b] { b->onApplicationQuit(); });
        }
    }
}

void World::runCreationSteps() {
    // Taking the queue out lets an onCreate queue more behaviours without disturbing the loop;
    // those wait for the next call, which for the first pass of a frame is the one after the late
    // ticks.
    std::vector<Behaviour*> due = std::exchange(startQueue_, {});
    for (Behaviour* b : due) {
        // Cleared before the checks: a behaviour that is not acting now is dropped from the queue,
        // and updateActing can queue it again when it next becomes active.
        b->startQueued_ = false;
        if (b->object_->isDestroyed() || b->created_) {
            continue;
        }
        if (b->isActing()) {
            b->created_ = true;
            runGuarded(*b, Callback::Create, [b] { b->onCreate(); });
        }
    }
}

// Runs the creation step ahead of its turn. The queue may still hold the behaviour;
// runCreationSteps then sees created_ and passes over it. The flag is set before the call, so
// onCreate cannot be entered twice.
void World::ensureCreated(Behaviour& b) {
    if (!b.created_ && b.made_) {
        b.created_ = true;
        runGuarded(b, Callback::Create, [&b] { b.onCreate(); });
    }
}

void World::runPhysics() {
    const auto start =
        options_.timePhysics ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    time_.physicsAccumulator_ += time_.deltaTime_;
    // What is left over carries to the next frame. With frames of 1/60 s, six frames take 0, 1, 1,
    // 1, 1 and 1 steps: the first holds only 0.0167 s, the second reaches 0.0333 s and leaves
    // 0.0133 s.
    while (time_.physicsAccumulator_ + kStepTolerance >= Time::kFixedStep) {
        time_.physicsAccumulator_ -= Time::kFixedStep;
        physicsStep();
    }
    if (options_.timePhysics) {
        physicsSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

template <void (Behaviour::*Hook)(), Callback Kind>
void World::tickPass(const std::vector<Behaviour*>& tickers) {
    // Behaviours and their objects lie scattered over the heap: in a big scene a pass would
    // stall on memory for every one, so it asks for them a little ahead.
    const std::size_t count = tickers.size(); // ones made during the pass wait for the next
    // Goes by index, not iterator: a callback can make enlist append to this same vector and move
    // its storage. Destroyed behaviours stay listed until freeDestroyed and are passed over by the
    // isActing test.
    for (std::size_t i = 0; i < count; ++i) {
        // Two stages: the behaviour itself is asked for 32 places ahead, so that 16 places ahead
        // its object_ can be read without waiting, and the object is asked for in turn.
        if (i + 2 * kTickPrefetch < count) {
            __builtin_prefetch(tickers[i + 2 * kTickPrefetch]);
        }
        if (i + kTickPrefetch < count) {
            const GameObject* o = tickers[i + kTickPrefetch]->object_;
            __builtin_prefetch(&o->activeInHierarchy_);
            __builtin_prefetch(&o->parent_); // with the flags, spans the transform
        }
        Behaviour* b = tickers[i];
        // created_ keeps ticks from a behaviour whose onCreate has not run, and isActing is asked
        // at its turn because an earlier tick may have switched it off.
        if (b->created_ && b->isActing()) {
            runGuarded(*b, Kind, [b] { (b->*Hook)(); });
        }
    }
}

void World::physicsStep() {
    // While this is set, Time::deltaTime returns the fixed step. It stays set through
    // deliverPhysicsEvents, so trigger and contact callbacks see the same value as the physics
    // ticks.
    time_.inPhysicsTick_ = true;
    tickPass<&Behaviour::onPhysicsTick, Callback::PhysicsTick>(physicsTickers_);
    syncTransformsToPhysics();
    physics_->step(Time::kFixedStep);
    physics_->forEachMovedBody([this](ColliderKey key, const Pose& pose) {
        const KeyTarget* target = keyTarget(key);
        if (!target) {
            return;
        }
        GameObject& object = *target->object;
        Transform& t = object.transform_;
        if (GameObject* parent = object.parent_) {
            // Physics gives the pose in world space, the transform keeps it relative to the
            // parent. With an unrotated parent at x = 10 and scale 2, a body at x = 14 gets the
            // local x (14 - 10) / 2 = 2.
            const Transform& p = parent->transform_;
            t.localRotation_ = glm::normalize(glm::inverse(p.rotation()) * pose.rotation);
            t.localPosition_ = glm::inverse(p.rotation()) * (pose.position - p.position()) / p.lossyScale();
        } else {
            t.localPosition_ = pose.position;
            t.localRotation_ = pose.rotation;
        }
        t.invalidateWorld();
        // Its own body is already where physics put it; colliders below it must follow.
        for (GameObject* child : object.children_) {
            transformChanged(*child);
        }
        // A collider with ownsBody_ uses the body's handle and has moved with it. One with a
        // handle of its own is still where it was, so the object is queued for the next sync,
        // once, as the object's physicsDirty_ flag guards the list.
        for (const auto& collider : object.colliders_) {
            if (!collider->ownsBody_ && collider->physics_ != kNoPhysicsHandle) {
                if (!object.physicsDirty_) {
                    object.physicsDirty_ = true;
                    physicsDirty_.push_back(&object);
                }
            }
        }
    });
    // Comes after the loop over moved bodies, since these callbacks may destroy objects or move
    // them.
    deliverPhysicsEvents();
    time_.inPhysicsTick_ = false;
}

void World::endOfFrame() {
    if (!delayedDestroys_.empty()) {
        const double now = time_.gameTime_ + 1e-6;
        std::vector<DelayedDestroy> due;
        // The due ones are moved out before any is destroyed: destroyNow runs onDisabled, and a
        // callback that asks for another delayed destroy would append to the list being erased
        // from.
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
            if (d.dueTime <= now) {
                due.push_back(d);
                return true;
            }
            return false;
        });
        for (const auto& d : due) {
            if (GameObject* object = d.object.get()) {
                destroyNow(*object);
            }
        }
    }
    if (pendingScene_) {
        const int index = *pendingScene_;
        // Reset first, so that a scene asked for by a callback during the switch is kept for the
        // end of the next frame.
        pendingScene_.reset();
        bool readable = true;
        try {
            loader_->checkBuildIndex(index);
        } catch (const SceneError& e) {
            // A missing or unreadable scene keeps the current one playing.
            logError(e.what());
            readable = false;
        }
        if (readable) {
            clearScene();
            try {
                loader_->loadBuildIndex(index);
            } catch (const SceneError& e) {
                logError(e.what());
            }
            physics_->addPending();
        }
    }
    freeDestroyed();
}

void World::freeDestroyed() {
    // The lists are cleaned before toFree_ is emptied, because the test reads each behaviour's
    // object. The other order would read freed memory here and leave dangling pointers for the
    // next tick pass.
    if (behavioursDirty_) {
        const auto gone = [](Behaviour* b) { return b->object_->isDestroyed(); };
        for (auto* list : {&behaviours_, &physicsTickers_, &frameTickers_, &lateTickers_}) {
            std::erase_if(*list, gone);
        }
        std::erase_if(startQueue_, [](Behaviour* b) { return b->object_->isDestroyed(); });
        behavioursDirty_ = false;
    }
    if (!toFree_.empty()) {
        std::erase_if(physicsDirty_, [](GameObject* o) { return o->isDestroyed(); });
        toFree_.clear();
    }
}

// --- objects -------------------------------------------------------------------

GameObject& World::createObject(const std::string& name, GameObject* parent) {
    ++populationChanges_;
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        // A reused slot keeps the generation that destroyNow raised, so handles to its former
        // object do not resolve to the new one.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = std::make_unique<GameObject>(*this, name);
    GameObject& object = *slots_[index].object;
    object.slot_ = index;
    if (parent) {
        object.parent_ = parent;
        object.isTemplate_ = parent->isTemplate_;
        parent->children_.push_back(&object);
    } else {
        roots_.push_back(&object);
    }
    return object;
}

Behaviour& World::attachBehaviour(GameObject& object, std::unique_ptr<Behaviour> behaviour) {
    behaviour->object_ = &object;
    Behaviour& b = *behaviour;
    object.behaviours_.push_back(std::move(behaviour));
    if (!object.isTemplate_ && object.made_) {
        // Added to a live object: it joins play at once.
        enlist(b);
        if (object.activeInHierarchy_) {
            b.made_ = true;
            runGuarded(b, Callback::Made, [&b] { b.onMade(); });
            updateActing(b);
        }
    }
    return b;
}

void World::enlist(Behaviour& b) {
    behaviours_.push_back(&b);
    const TickHooks& ticks = b.type_->ticks;
    if (ticks.physics) {
        physicsTickers_.push_back(&b);
    }
    if (ticks.frame) {
        frameTickers_.push_back(&b);
    }
    if (ticks.late) {
        lateTickers_.push_back(&b);
    }
}

void World::markAsTemplate(GameObject& root) {
    std::vector<GameObject*> tree;
    collectSubtree(root, tree);
    for (GameObject* o : tree) {
        o->isTemplate_ = true;
        o->activeInHierarchy_ = false;
    }
    std::erase(roots_, &root);
    templates_.push_back(&root);
}

void World::addToScene(GameObject& root) {
    std::vector<GameObject*> tree;
    collectSubtree(root, tree);
    for (GameObject* o : tree) {
        if (!o->made_) {
            o->made_ = true;
            for (const auto& b : o->behaviours_) {
                enlist(*b);
            }
        }
    }
    refreshActivation(root, root.parent_ ? root.parent_->activeInHierarchy_ : true);
}

void World::objectActiveChanged(GameObject& object) {
    if (object.isTemplate_ || !object.made_) {
        return;
    }
    refreshActivation(object, object.parent_ ? object.parent_->activeInHierarchy_ : true);
}

// Works in two stages. The walk settles activeInHierarchy_ for the whole subtree and notes what
// changed; callbacks follow only then, so the first one already sees all the new flags. An object
// with activeSelf_ off passes false to everything below it, whatever their own flags say.
void World::refreshActivation(GameObject& root, bool parentActive) {
    std::vector<GameObject*> activated;
    std::vector<GameObject*> deactivated;
    auto walk = [&](auto& self, GameObject& o, bool parentOn) -> void {
        const bool on = parentOn && o.activeSelf_ && !o.destroyed_;
        if (on != o.activeInHierarchy_) {
            o.activeInHierarchy_ = on;
            (on ? activated : deactivated).push_back(&o);
        }
        for (GameObject* child : o.children_) {
            self(self, *child, on);
        }
    };
    walk(walk, root, parentActive);
    for (GameObject* o : deactivated) {
        deactivate(*o);
    }
    // All newly active objects are registered before the first activation callback, so no onMade
    // runs while part of the tree is still unknown to physics.
    for (GameObject* o : activated) {
        registerPhysics(*o);
    }
    for (GameObject* o : activated) {
        activate(*o);
    }
}

void World::activate(GameObject& object) {
    // Callbacks may deactivate or destroy what follows; each step re-checks.
    for (std::size_t i = 0; i < object.behaviours_.size(); ++i) {
        Behaviour& b = *object.behaviours_[i];
        if (!object.activeInHierarchy_ || object.destroyed_) {
            return;
        }
        if (!b.made_) {
            b.made_ = true;
            runGuarded(b, Callback::Made, [&b] { b.onMade(); });
        }
        updateActing(b);
    }
}

// Sequences are stopped after onDisabled, which also ends one started inside it. This happens when
// the object goes inactive; disabling just the behaviour goes through behaviourEnabledChanged,
// which makes no stopAll call.
void World::deactivate(GameObject& object) {
    for (std::size_t i = 0; i < object.behaviours_.size(); ++i) {
        Behaviour& b = *object.behaviours_[i];
        updateActing(b);
        scheduler_.stopAll(&b);
    }
    unregisterPhysics(object);
}

void World::updateActing(Behaviour& b) {
    const bool acting = b.isActing() && b.made_;
    if (acting == b.wasActing_) {
        return;
    }
    // Stored before the callback runs, so that an onEnabled that disables its own behaviour finds
    // the state up to date and gets its onDisabled.
    b.wasActing_ = acting;
    if (acting) {
        // startQueued_ keeps one entry per behaviour: going off and on again before the creation
        // step does not add a second.
        if (!b.created_ && !b.startQueued_) {
            b.startQueued_ = true;
            startQueue_.push_back(&b);
        }
        runGuarded(b, Callback::Enabled, [&b] { b.onEnabled(); });
    } else {
        runGuarded(b, Callback::Disabled, [&b] { b.onDisabled(); });
    }
}

void World::behaviourEnabledChanged(Behaviour& behaviour) {
    if (behaviour.object_->isTemplate_ || !behaviour.object_->made_) {
        return;
    }
    updateActing(behaviour);
}

GameObject* World::instantiate(const GameObject& original) {
    return instantiate(original, original.transform_.position(), original.transform_.rotation());
}

GameObject* World::instantiate(const TemplateRef& original, Vec3 position, const Quat& rotation) {
    return original ? instantiate(*original.get(), position, rotation) : nullptr;
}

GameObject* World::instantiate(const GameObject& original, Vec3 position, const Quat& rotation,
                               GameObject* parent) {
    GameObject& root = *instantiateDetached(original, parent);
    // For a copy without a parent, local and world pose are the same. Under a parent the pose
    // given is still a world pose, so setPosition and setRotation below replace these local
    // values.
    root.transform_.localPosition_ = position;
    root.transform_.localRotation_ = glm::normalize(rotation);
    root.transform_.invalidateWorld();
    if (parent) {
        root.transform_.setPosition(position);
        root.transform_.setRotation(rotation);
    }
    addToScene(root);
    return &root;
}

// Copies in two passes. copyTree builds every object and records source and copy in remap; only
// then are the fields copied, because a field of the root may refer to a child whose copy does not
// exist until the tree is complete. The copies are not in play until the caller hands the root to
// addToScene.
GameObject* World::instantiateDetached(const GameObject& original, GameObject* parent) {
    RemapTable remap;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    auto copyTree = [&](auto& self, const GameObject& source, GameObject* copyParent) -> GameObject& {
        GameObject& copy = createObject(source.name_, copyParent);
        copy.isTemplate_ = false;
        copy.tag_ = source.tag_;
        copy.activeSelf_ = source.activeSelf_;
        copy.transform_.localPosition_ = source.transform_.localPosition_;
        copy.transform_.localRotation_ = source.transform_.localRotation_;
        copy.transform_.localScale_ = source.transform_.localScale_;
        for (const auto& c : source.colliders_) {
            copy.addCollider(c->shape, c->trigger_, c->enabled_).material = c->material;
        }
        if (source.rigidBody_) {
            copy.addRigidBody(source.rigidBody_->desc_);
            copy.rigidBody_->velocity_ = source.rigidBody_->velocity_;
        }
        if (source.mover_) {
            CharacterMover& m = copy.addCharacterMover();
            m.radius = source.mover_->radius;
            m.height = source.mover_->height;
            m.center = source.mover_->center;
        }
        if (source.animator_) {
            Animator& a = copy.addAnimator();
            a.speed = source.animator_->speed;
            a.parameters_ = source.animator_->parameters_;
        }
        if (source.audio_) {
            AudioSource& a = copy.addAudioSource();
            a.clip = source.audio_->clip;
            a.volume = source.audio_->volume;
            a.loop = source.audio_->loop;
        }
        if (source.widget_) {
            Widget& w = copy.addWidget(source.widget_->kind);
            w = *source.widget_;
            // The assignment above also copied the source's owner_, so it is set back to the copy.
            w.owner_ = &copy;
        }
        if (source.look_) {
            copy.addLook(*source.look_);
        }
        if (source.camera_) {
            copy.addCamera(*source.camera_);
        }
        for (const auto& b : source.behaviours_) {
            // A new instance of the same type: made_, created_ and the other life-cycle flags
            // start afresh, so the copy gets its own onMade and onCreate.
            auto fresh = b->type_->create();
            fresh->type_ = b->type_;
            fresh->object_ = &copy;
            fresh->enabled_ = b->enabled_;
            copy.behaviours_.push_back(std::move(fresh));
        }
        remap.copies[&source] = &copy;
        pairs.emplace_back(&source, &copy);
        for (const GameObject* child : source.children_) {
            self(self, *child, &copy);
        }
        return copy;
    };
    GameObject& root = copyTree(copyTree, original, parent);
    for (const auto& [source, copy] : pairs) {
        for (std::size_t i = 0; i < source->behaviours_.size(); ++i) {
            const Behaviour& from = *source->behaviours_[i];
            Behaviour& to = *copy->behaviours_[i];
            // Run-time values too: a clone of a wounded enemy is wounded. Running sequences
            // are not copied (their codec gives the copy none).
            for (const FieldInfo& f : from.type_->fields) {
                f.copy(to, from, remap);
            }
        }
        // Bindings came over with the widget and still aim at the source's targets; remapping lets
        // a cloned button act on its own clone.
        if (copy->widget_) {
            for (auto* list : {&copy->widget_->onClick, &copy->widget_->onDown, &copy->widget_->onUp,
                               &copy->widget_->onValueChanged}) {
                for (UiBinding& binding : *list) {
                    binding.target = remap.remap(binding.target);
                }
            }
        }
    }
    return &root;
}

void World::destroy(GameObject* object, float delay) {
    if (object == nullptr || object->destroyed_ || object->isTemplate_) {
        return;
    }
    if (delay > 0.0f) {
        // A handle, not the pointer, is kept: the object may be gone, and its memory freed, before
        // the time comes. A delay of 0 or less destroys at once.
        delayedDestroys_.push_back(DelayedDestroy{object->handle(), time_.gameTime_ + delay});
        return;
    }
    destroyNow(*object);
}

void World::destroyNow(GameObject& object) {
    ++populationChanges_;
    std::vector<GameObject*> tree;
    collectSubtree(object, tree);
    // The whole tree is flagged before the first onDisabled, so a callback cannot bring part of it
    // back: refreshActivation treats destroyed_ as off, and destroy returns early.
    for (GameObject* o : tree) {
        o->destroyed_ = true;
    }
    for (GameObject* o : tree) {
        if (o->activeInHierarchy_) {
            o->activeInHierarchy_ = false;
            for (const auto& b : o->behaviours_) {
                updateActing(*b);
            }
        }
        for (const auto& b : o->behaviours_) {
            scheduler_.stopAll(b.get());
        }
        auto removeHandle = [&](PhysicsHandle& handle, ColliderKey key) {
            if (handle != kNoPhysicsHandle) {
                physics_->remove(handle);
                handle = kNoPhysicsHandle;
            }
            forgetKey(key);
        };
        if (o->rigidBody_) {
            removeHandle(o->rigidBody_->physics_, o->rigidBody_->key_);
        }
        for (const auto& c : o->colliders_) {
            // This collider shares the rigid body's handle, which was removed above, so only its
            // own copy of the handle and its key are dropped.
            if (c->ownsBody_) {
                c->physics_ = kNoPhysicsHandle;
                forgetKey(c->key_);
            } else {
                removeHandle(c->physics_, c->key_);
            }
        }
        if (o->mover_) {
            removeHandle(o->mover_->physics_, o->mover_->key_);
        }
    }
    if (object.parent_) {
        std::erase(object.parent_->children_, &object);
        object.parent_ = nullptr;
    } else {
        std::erase(roots_, &object);
    }
    for (GameObject* o : tree) {
        Slot& slot = slots_[o->slot_];
        // The raised generation makes old handles miss from here on, even though the object's
        // memory lives until freeDestroyed.
        ++slot.generation;
        toFree_.push_back(std::move(slot.object));
        freeSlots_.push_back(o->slot_);
    }
    behavioursDirty_ = true;
    // Must follow the loop above: a press on a destroyed target is recognised by its handle no
    // longer resolving.
    std::erase_if(pressed_, [](const auto& entry) { return entry.second.target.get() == nullptr; });
}

void World::clearScene() {
    // Taken out first: each destruction would otherwise search the whole list of roots.
    for (GameObject* root : std::exchange(roots_, {})) {
        destroyNow(*root);
    }
    pendingPointers_.clear();
    pressed_.clear();
    // Cleared after the destructions, since an onDisabled may still have asked for a delayed
    // destroy.
    delayedDestroys_.clear();
}

// The searches by name and tag run several times a frame: they read the list of objects
// kept in order between changes rather than walk the tree.
GameObject* World::find(const std::string& name) const {
    for (GameObject* o : objectsInOrder()) {
        if (o->activeInHierarchy_ && o->name_ == name) {
            return o;
        }
    }
    return nullptr;
}

GameObject* World::findWithTag(const std::string& tag) const {
    for (GameObject* o : objectsInOrder()) {
        if (o->activeInHierarchy_ && o->tag_ == tag) {
            return o;
        }
    }
    return nullptr;
}

GameObject* World::findPath(const std::string& path) const {
    const std::size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (GameObject* root : roots_) {
        // Several roots may share a name, so a root that lacks the rest of the path does not end
        // the search. For "Level/Door/Handle" the head is "Level" and the root is asked for
        // "Door/Handle". Inactive roots count too.
        if (root->name_ == head) {
            if (slash == std::string::npos) {
                return root;
            }
            if (GameObject* found = root->findPath(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::allObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* root : roots_) {
        collectSubtree(*root, out);
    }
    return out;
}

const std::vector<GameObject*>& World::objectsInOrder() const {
    // A burst of creations or destructions costs one rebuild, at the next search. The list of
    // widgets is renewed with it, so both match the same state.
    if (objectsInOrderOf_ != populationChanges_) {
        objectsInOrder_ = allObjects();
        objectsInOrderOf_ = populationChanges_;
        widgetsInOrder_.clear();
        std::copy_if(objectsInOrder_.begin(), objectsInOrder_.end(), std::back_inserter(widgetsInOrder_),
                     [](const GameObject* o) { return o->widget_ != nullptr; });
    }
    return objectsInOrder_;
}

// --- scenes ------------------------------------------------------------------------

void World::loadSceneNow(int buildIndex) {
    // Unlike the pending scene of endOfFrame, this frees the old objects at once, so it must not
    // be called from a behaviour's callback: the object would be freed under it. A SceneError
    // passes to the caller.
    clearScene();
    freeDestroyed();
    loader_->loadBuildIndex(buildIndex);
    physics_->addPending();
}

void World::loadSceneFileNow(const std::string& path) {
    clearScene();
    freeDestroyed();
    loader_->loadSceneFile(path, -1);
    physics_->addPending();
}

std::vector<SceneFault> World::checkScene(const std::string& fileOrIndex) {
    clearScene();
    freeDestroyed();
    // A name made of digits alone is a build index: "3" is looked up, while "3.json" or "-1" is
    // taken as a path. A number too big for int makes std::stoi throw, which comes back as a fault
    // like the rest.
    const bool isIndex =
        !fileOrIndex.empty() && fileOrIndex.find_first_not_of("0123456789") == std::string::npos;
    std::string path = fileOrIndex;
    if (isIndex) {
        try {
            if (loader_->isOpenIndex(std::stoi(fileOrIndex))) {
                return {}; // no scene there yet, so nothing to check
            }
            path = loader_->scenePath(std::stoi(fileOrIndex));
        } catch (const std::exception& e) {
            return {SceneFault{true, e.what()}};
        }
    }
    return loader_->checkSceneFile(path);
}

std::vector<SceneFault> World::checkTemplates() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(options_.assetsDir + "/templates", error)) {
        if (entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    // Directory order is unspecified; sorting keeps the faults in the same order on every run.
    std::sort(names.begin(), names.end());
    std::vector<SceneFault> faults;
    for (const auto& name : names) {
        for (auto& fault : loader_->checkTemplate(name)) {
            faults.push_back(std::move(fault));
        }
    }
    return faults;
}

int World::sceneCount() const {
    return loader_->sceneCount();
}

TemplateRef World::templateNamed(const std::string& name) {
    return loader_->templateNamed(name);
}

// --- UI -------------------------------------------------------------------------------

} // namespace platform
