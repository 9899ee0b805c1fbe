#include "platform/World.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneLoader.h"

namespace platform {

namespace {
constexpr double kStepTolerance = 1e-9;
// How many behaviours ahead the tick passes ask memory for their objects.
constexpr std::size_t kTickPrefetch = 16;
enum PartKind { kColliderPart = 0, kBodyPart = 1, kCharacterPart = 2 };

void collectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (GameObject* child : object.children()) {
        collectSubtree(*child, out);
    }
}
} // namespace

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

    tickPass<&Behaviour::onFrameTick>(frameTickers_);
    scheduler_.resumeDue(time_.gameTime_, time_.frame_);
    tickPass<&Behaviour::onLateTick>(lateTickers_);
    // Made during this frame (cloned or activated by a tick): the creation step still belongs to
    // this frame, so a lifetime that starts there counts from the moment of the clone.
    runCreationSteps();
    endOfFrame();
    input_.endFrame();
}

void World::quit() {
    for (Behaviour* b : std::vector<Behaviour*>(behaviours_)) {
        if (b->isActing()) {
            b->onApplicationQuit();
        }
    }
}

void World::runCreationSteps() {
    std::vector<Behaviour*> due = std::exchange(startQueue_, {});
    for (Behaviour* b : due) {
        b->startQueued_ = false;
        if (b->object_->isDestroyed() || b->created_) {
            continue;
        }
        if (b->isActing()) {
            b->created_ = true;
            b->onCreate();
        }
    }
}

void World::ensureCreated(Behaviour& b) {
    if (!b.created_ && b.made_) {
        b.created_ = true;
        b.onCreate();
    }
}

void World::runPhysics() {
    time_.physicsAccumulator_ += time_.deltaTime_;
    while (time_.physicsAccumulator_ + kStepTolerance >= Time::kFixedStep) {
        time_.physicsAccumulator_ -= Time::kFixedStep;
        physicsStep();
    }
}

template <void (Behaviour::*Hook)()> void World::tickPass(const std::vector<Behaviour*>& tickers) {
    // Behaviours and their objects lie scattered over the heap: in a big scene a pass would
    // stall on memory for every one, so it asks for them a little ahead.
    const std::size_t count = tickers.size(); // ones made during the pass wait for the next
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * kTickPrefetch < count) {
            __builtin_prefetch(tickers[i + 2 * kTickPrefetch]);
        }
        if (i + kTickPrefetch < count) {
            const GameObject* o = tickers[i + kTickPrefetch]->object_;
            __builtin_prefetch(&o->activeInHierarchy_);
            __builtin_prefetch(&o->parent_); // with the flags, spans the transform
        }
        Behaviour* b = tickers[i];
        if (b->created_ && b->isActing()) {
            (b->*Hook)();
        }
    }
}

void World::physicsStep() {
    time_.inPhysicsTick_ = true;
    tickPass<&Behaviour::onPhysicsTick>(physicsTickers_);
    syncTransformsToPhysics();
    physics_->step(Time::kFixedStep);
    physics_->forEachMovedBody([this](ColliderKey key, const Pose& pose) {
        auto it = keys_.find(key);
        if (it == keys_.end()) {
            return;
        }
        GameObject& object = *it->second.object;
        Transform& t = object.transform_;
        if (GameObject* parent = object.parent_) {
            const Transform& p = parent->transform_;
            t.localRotation_ = glm::normalize(glm::inverse(p.rotation()) * pose.rotation);
            t.localPosition_ = glm::inverse(p.rotation()) * (pose.position - p.position()) / p.lossyScale();
        } else {
            t.localPosition_ = pose.position;
            t.localRotation_ = pose.rotation;
        }
        // Its own body is already where physics put it; colliders below it must follow.
        for (GameObject* child : object.children_) {
            transformChanged(*child);
        }
        for (const auto& collider : object.colliders_) {
            if (!collider->ownsBody_ && collider->physics_ != kNoPhysicsHandle) {
                if (!object.physicsDirty_) {
                    object.physicsDirty_ = true;
                    physicsDirty_.push_back(&object);
                }
            }
        }
    });
    deliverPhysicsEvents();
    time_.inPhysicsTick_ = false;
}

void World::deliverPhysicsEvents() {
    // Copy: a handler may step nothing, but it may add or remove colliders.
    const std::vector<PhysicsEvent> events = physics_->events();
    for (const PhysicsEvent& event : events) {
        auto ia = keys_.find(event.a);
        auto ib = keys_.find(event.b);
        if (ia == keys_.end() || ib == keys_.end()) {
            continue;
        }
        auto colliderOf = [](const KeyTarget& target) -> Collider* {
            return target.kind == kColliderPart ? static_cast<Collider*>(target.part) : nullptr;
        };
        auto takesPart = [&](const KeyTarget& party) {
            const Collider* collider = colliderOf(party);
            return !party.object->isDestroyed() && party.object->activeInHierarchy() &&
                   (collider == nullptr || collider->enabled());
        };
        const KeyTarget a = ia->second;
        const KeyTarget b = ib->second;
        // A party switched off or destroyed by an earlier pair's handler takes no further part in this
        // step. Both parties of one pair hear of it, though: a bullet that destroys itself on entering
        // must still reach the enemy it entered.
        if (!takesPart(a) || !takesPart(b)) {
            continue;
        }
        auto deliver = [&](const KeyTarget& self, const KeyTarget& other, Vec3 normal) {
            GameObject* object = self.object;
            GameObject* otherObject = other.object;
            if (object->isDestroyed() || !object->activeInHierarchy()) {
                return;
            }
            const Collision collision{otherObject, colliderOf(other), normal, event.point};
            for (std::size_t i = 0; i < object->behaviours_.size(); ++i) {
                Behaviour* b = object->behaviours_[i].get();
                if (!b->isActing()) {
                    continue;
                }
                // Made during this frame's steps: set it up before its first event.
                ensureCreated(*b);
                if (!b->isActing()) {
                    continue;
                }
                switch (event.kind) {
                case PhysicsEventKind::TriggerEnter:
                    b->onTriggerEnter(collision);
                    break;
                case PhysicsEventKind::TriggerStay:
                    b->onTriggerStay(collision);
                    break;
                case PhysicsEventKind::TriggerExit:
                    b->onTriggerExit(collision);
                    break;
                case PhysicsEventKind::ContactBegin:
                    b->onContactBegin(collision);
                    break;
                case PhysicsEventKind::ContactStay:
                    b->onContactStay(collision);
                    break;
                case PhysicsEventKind::ContactEnd:
                    b->onContactEnd(collision);
                    break;
                }
            }
        };
        deliver(a, b, event.normal);
        deliver(b, a, -event.normal);
    }
}

Pose World::worldPose(const GameObject& object) const {
    return Pose{object.transform_.position(), object.transform_.rotation()};
}

void World::syncTransformsToPhysics() {
    for (GameObject* object : std::exchange(physicsDirty_, {})) {
        object->physicsDirty_ = false;
        if (object->isDestroyed()) {
            continue;
        }
        const Pose pose = worldPose(*object);
        for (const auto& collider : object->colliders_) {
            if (collider->physics_ != kNoPhysicsHandle) {
                physics_->setPose(collider->physics_, pose);
            }
        }
        if (object->rigidBody_ && object->rigidBody_->physics_ != kNoPhysicsHandle &&
            (object->colliders_.empty() || !object->colliders_.front()->ownsBody_)) {
            physics_->setPose(object->rigidBody_->physics_, pose);
        }
        if (object->mover_ && object->mover_->physics_ != kNoPhysicsHandle) {
            physics_->setPose(object->mover_->physics_, pose);
        }
    }
}

void World::endOfFrame() {
    if (!delayedDestroys_.empty()) {
        const double now = time_.gameTime_ + 1e-6;
        std::vector<DelayedDestroy> due;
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
        }
    }
    freeDestroyed();
}

void World::freeDestroyed() {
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
    std::uint32_t index;
    if (!freeSlots_.empty()) {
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
            b.onMade();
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
            b.onMade();
        }
        updateActing(b);
    }
}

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
    b.wasActing_ = acting;
    if (acting) {
        if (!b.created_ && !b.startQueued_) {
            b.startQueued_ = true;
            startQueue_.push_back(&b);
        }
        b.onEnabled();
    } else {
        b.onDisabled();
    }
}

void World::behaviourEnabledChanged(Behaviour& behaviour) {
    if (behaviour.object_->isTemplate_ || !behaviour.object_->made_) {
        return;
    }
    updateActing(behaviour);
}

void World::registerPhysics(GameObject& object) {
    const Pose pose = worldPose(object);
    const Vec3 scale = object.transform_.lossyScale();
    auto ensureKey = [&](ColliderKey& key, void* part, int kind) {
        if (key == 0) {
            key = nextKey_++;
            keys_[key] = KeyTarget{part, kind, &object};
        }
    };
    std::size_t firstPlaced = 0;
    if (RigidBody* body = object.rigidBody_.get()) {
        if (body->physics_ == kNoPhysicsHandle) {
            Collider* own = object.colliders_.empty() ? nullptr : object.colliders_.front().get();
            if (own) {
                ensureKey(own->key_, own, kColliderPart);
                own->ownsBody_ = true;
                body->key_ = own->key_;
                body->physics_ = physics_->addBody(own->key_, body->desc_, &own->shape, scale, pose,
                                                   own->trigger_, own->enabled_);
                own->physics_ = body->physics_;
            } else {
                ensureKey(body->key_, body, kBodyPart);
                body->physics_ =
                    physics_->addBody(body->key_, body->desc_, nullptr, scale, pose, false, true);
            }
            physics_->setVelocity(body->physics_, body->velocity_);
        } else {
            physics_->setPose(body->physics_, pose);
            Collider* own = object.colliders_.empty() ? nullptr : object.colliders_.front().get();
            physics_->setEnabled(body->physics_, own ? own->enabled_ : true);
        }
        firstPlaced = object.colliders_.empty() ? 0 : 1;
    }
    if (CharacterMover* mover = object.mover_.get()) {
        if (mover->physics_ == kNoPhysicsHandle) {
            ensureKey(mover->key_, mover, kCharacterPart);
            mover->physics_ =
                physics_->addCharacter(mover->key_, mover->radius, mover->height, mover->center, pose, true);
        } else {
            physics_->setPose(mover->physics_, pose);
            physics_->setEnabled(mover->physics_, true);
        }
    }
    for (std::size_t i = firstPlaced; i < object.colliders_.size(); ++i) {
        Collider& collider = *object.colliders_[i];
        if (collider.physics_ == kNoPhysicsHandle) {
            ensureKey(collider.key_, &collider, kColliderPart);
            collider.physics_ = physics_->addCollider(collider.key_, collider.shape, scale, pose,
                                                      collider.trigger_, collider.enabled_);
        } else {
            physics_->setPose(collider.physics_, pose);
            physics_->setEnabled(collider.physics_, collider.enabled_);
        }
    }
}

void World::unregisterPhysics(GameObject& object) {
    if (object.rigidBody_ && object.rigidBody_->physics_ != kNoPhysicsHandle) {
        object.rigidBody_->velocity_ = physics_->velocity(object.rigidBody_->physics_);
        physics_->setEnabled(object.rigidBody_->physics_, false);
    }
    for (const auto& collider : object.colliders_) {
        if (collider->physics_ != kNoPhysicsHandle && !collider->ownsBody_) {
            physics_->setEnabled(collider->physics_, false);
        }
    }
    if (object.mover_ && object.mover_->physics_ != kNoPhysicsHandle) {
        physics_->setEnabled(object.mover_->physics_, false);
    }
}

void World::transformChanged(GameObject& object) {
    if (object.isTemplate_ || !object.made_) {
        return;
    }
    const bool hasPhysics = !object.colliders_.empty() || object.rigidBody_ || object.mover_;
    if (hasPhysics && !object.physicsDirty_) {
        object.physicsDirty_ = true;
        physicsDirty_.push_back(&object);
    }
    for (GameObject* child : object.children_) {
        transformChanged(*child);
    }
}

void World::colliderEnabledChanged(Collider& collider) {
    if (collider.physics_ != kNoPhysicsHandle && collider.owner_->activeInHierarchy_) {
        physics_->setEnabled(collider.physics_, collider.enabled_);
    }
}

void World::colliderTriggerChanged(Collider& collider) {
    if (collider.physics_ != kNoPhysicsHandle) {
        physics_->setTrigger(collider.physics_, collider.trigger_);
    }
}

void World::bodyChanged(RigidBody& body) {
    if (body.physics_ == kNoPhysicsHandle) {
        return;
    }
    physics_->setKinematic(body.physics_, body.desc_.kinematic);
    physics_->setUseGravity(body.physics_, body.desc_.useGravity);
    physics_->setDrag(body.physics_, body.desc_.drag);
}

Vec3 World::bodyVelocity(const RigidBody& body) const {
    return body.physics_ != kNoPhysicsHandle ? physics_->velocity(body.physics_) : body.velocity_;
}

void World::setBodyVelocity(RigidBody& body, Vec3 velocity) {
    body.velocity_ = velocity;
    if (body.physics_ != kNoPhysicsHandle) {
        physics_->setVelocity(body.physics_, velocity);
    }
}

void World::moveCharacter(CharacterMover& mover, Vec3 displacement) {
    GameObject& object = *mover.owner_;
    if (mover.physics_ == kNoPhysicsHandle || !object.activeInHierarchy_) {
        object.transform_.translate(displacement);
        return;
    }
    // Code may have placed the object since the last step.
    physics_->setPose(mover.physics_, worldPose(object));
    const CharacterMoveResult result = physics_->moveCharacter(mover.physics_, displacement);
    mover.grounded_ = result.grounded;
    const Vec3 target = object.transform_.position() + result.moved;
    object.transform_.setPosition(target);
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
    root.transform_.localPosition_ = position;
    root.transform_.localRotation_ = glm::normalize(rotation);
    if (parent) {
        root.transform_.setPosition(position);
        root.transform_.setRotation(rotation);
    }
    addToScene(root);
    return &root;
}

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
            copy.addCollider(c->shape, c->trigger_, c->enabled_);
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
            w.owner_ = &copy;
        }
        if (source.look_) {
            copy.addLook(*source.look_);
        }
        if (source.camera_) {
            copy.addCamera(*source.camera_);
        }
        for (const auto& b : source.behaviours_) {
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
            for (const FieldInfo& f : from.type_->fields) {
                if (f.authored) {
                    f.copy(to, from, remap);
                }
            }
        }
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
        delayedDestroys_.push_back(DelayedDestroy{object->handle(), time_.gameTime_ + delay});
        return;
    }
    destroyNow(*object);
}

void World::destroyNow(GameObject& object) {
    std::vector<GameObject*> tree;
    collectSubtree(object, tree);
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
            keys_.erase(key);
        };
        if (o->rigidBody_) {
            removeHandle(o->rigidBody_->physics_, o->rigidBody_->key_);
        }
        for (const auto& c : o->colliders_) {
            if (c->ownsBody_) {
                c->physics_ = kNoPhysicsHandle;
                keys_.erase(c->key_);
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
        ++slot.generation;
        toFree_.push_back(std::move(slot.object));
        freeSlots_.push_back(o->slot_);
    }
    behavioursDirty_ = true;
    std::erase_if(pressed_, [](const auto& entry) { return entry.second.target.get() == nullptr; });
}

void World::clearScene() {
    // Taken out first: each destruction would otherwise search the whole list of roots.
    for (GameObject* root : std::exchange(roots_, {})) {
        destroyNow(*root);
    }
    pendingPointers_.clear();
    pressed_.clear();
    delayedDestroys_.clear();
}

GameObject* World::find(const std::string& name) const {
    for (GameObject* o : allObjects()) {
        if (o->activeInHierarchy_ && o->name_ == name) {
            return o;
        }
    }
    return nullptr;
}

GameObject* World::findWithTag(const std::string& tag) const {
    for (GameObject* o : allObjects()) {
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

// --- scenes ------------------------------------------------------------------------

void World::loadSceneNow(int buildIndex) {
    clearScene();
    freeDestroyed();
    loader_->loadBuildIndex(buildIndex);
}

void World::loadSceneFileNow(const std::string& path) {
    clearScene();
    freeDestroyed();
    loader_->loadSceneFile(path, -1);
}

int World::sceneCount() const {
    return loader_->sceneCount();
}

TemplateRef World::templateNamed(const std::string& name) {
    return loader_->templateNamed(name);
}

// --- UI -------------------------------------------------------------------------------

void World::pointerDown(int pointerId, Vec2 position) {
    pendingPointers_.push_back(PendingPointer{PendingPointer::Kind::Down, pointerId, position});
}
void World::pointerDrag(int pointerId, Vec2 position) {
    pendingPointers_.push_back(PendingPointer{PendingPointer::Kind::Drag, pointerId, position});
}
void World::pointerUp(int pointerId, Vec2 position) {
    pendingPointers_.push_back(PendingPointer{PendingPointer::Kind::Up, pointerId, position});
}

namespace {
bool canvasShown(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (o->widget() && o->widget()->kind == Widget::Kind::Canvas && !o->widget()->canvasEnabled) {
            return false;
        }
    }
    return true;
}

bool contains(const GameObject& object, Vec2 point) {
    const Widget& w = *object.widget();
    const Vec3 centre = object.transform().position();
    const Vec3 scale = object.transform().lossyScale();
    const Vec2 half = w.size * Vec2(std::fabs(scale.x), std::fabs(scale.y)) * 0.5f;
    return point.x >= centre.x - half.x && point.x <= centre.x + half.x && point.y >= centre.y - half.y &&
           point.y <= centre.y + half.y;
}
} // namespace

GameObject* World::widgetAt(Vec2 position) const {
    GameObject* top = nullptr;
    for (GameObject* o : allObjects()) {
        const Widget* w = o->widget_.get();
        if (w && o->activeInHierarchy_ && w->raycastTarget && w->kind != Widget::Kind::Canvas &&
            w->kind != Widget::Kind::Text && canvasShown(*o) && contains(*o, position)) {
            top = o; // later in scene order is drawn on top
        }
    }
    return top;
}

GameObject* World::pointerTarget(int pointerId) const {
    auto it = pressed_.find(pointerId);
    return it == pressed_.end() ? nullptr : it->second.target.get();
}

bool World::invoke(const UiBinding& binding, const Json& valueArgument) {
    GameObject* target = binding.target.get();
    if (!target) {
        return false;
    }
    const Json& argument = binding.argument.is_null() ? valueArgument : binding.argument;
    if (binding.behaviour == "GameObject" && binding.operation == "SetActive") {
        target->setActive(argument.is_boolean() && argument.get<bool>());
        return true;
    }
    Behaviour* behaviour = target->behaviour(binding.behaviour);
    if (!behaviour) {
        return false;
    }
    const OperationInfo* op = behaviour->type().operation(binding.operation);
    if (!op) {
        return false;
    }
    op->call(*behaviour, argument);
    return true;
}

void World::deliverPointerEvents() {
    for (const PendingPointer& p : std::exchange(pendingPointers_, {})) {
        const PointerEvent event{p.pointerId, p.position};
        auto forBehaviours = [&](GameObject* target, auto&& call) {
            for (std::size_t i = 0; target && i < target->behaviours_.size(); ++i) {
                Behaviour* b = target->behaviours_[i].get();
                if (b->isActing()) {
                    // A touch in a behaviour's very first frame must find it set up.
                    ensureCreated(*b);
                    call(*b);
                }
            }
        };
        switch (p.kind) {
        case PendingPointer::Kind::Down: {
            GameObject* target = widgetAt(p.position);
            pressed_[p.pointerId] = PressedPointer{ObjectRef(target)};
            if (!target) {
                break;
            }
            Widget& w = *target->widget_;
            if (w.interactable && w.kind == Widget::Kind::Button) {
                for (const auto& binding : std::vector<UiBinding>(w.onDown)) {
                    invoke(binding);
                }
            }
            forBehaviours(target, [&](Behaviour& b) { b.onPointerDown(event); });
            break;
        }
        case PendingPointer::Kind::Drag: {
            GameObject* target = pointerTarget(p.pointerId);
            if (!target || !target->activeInHierarchy_) {
                break;
            }
            Widget& w = *target->widget_;
            if (w.kind == Widget::Kind::Slider && w.interactable) {
                const float left = target->transform().position().x - w.size.x * 0.5f;
                const float t =
                    w.size.x > 0 ? std::clamp((p.position.x - left) / w.size.x, 0.0f, 1.0f) : 0.0f;
                w.setValue(w.minValue + (w.maxValue - w.minValue) * t);
            }
            forBehaviours(target, [&](Behaviour& b) { b.onDrag(event); });
            break;
        }
        case PendingPointer::Kind::Up: {
            GameObject* target = pointerTarget(p.pointerId);
            pressed_.erase(p.pointerId);
            if (!target) {
                break;
            }
            Widget& w = *target->widget_;
            const bool active = target->activeInHierarchy_;
            if (active && w.interactable && w.kind == Widget::Kind::Button) {
                for (const auto& binding : std::vector<UiBinding>(w.onUp)) {
                    invoke(binding);
                }
            }
            forBehaviours(target, [&](Behaviour& b) { b.onPointerUp(event); });
            // A click needs the pointer to come up over the widget it went down on.
            if (active && w.interactable && widgetAt(p.position) == target) {
                if (w.kind == Widget::Kind::Button) {
                    for (const auto& binding : std::vector<UiBinding>(w.onClick)) {
                        invoke(binding);
                    }
                } else if (w.kind == Widget::Kind::Toggle) {
                    w.setIsOn(!w.isOn());
                }
            }
            break;
        }
        }
    }
}

} // namespace platform
