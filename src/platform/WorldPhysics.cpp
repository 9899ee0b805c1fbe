// The bridge between scene objects and the physics world: bodies and colliders
// join and leave it, poses go in before a step and come back after it, and the
// step's buffered events are handed to both parties.
#include <cmath>

#include "platform/World.h"

namespace platform {

namespace {
// Says which type KeyTarget's untyped part pointer really has; registerPhysics stores one of these
// with the pointer, and only a collider is ever cast back here.
enum PartKind { kColliderPart = 0, kBodyPart = 1, kCharacterPart = 2 };
// The event kind, cast to int, picks the slot in listens, so a kind added before ContactEnd stops
// the build here instead of shifting the slots unnoticed.
static_assert(static_cast<int>(PhysicsEventKind::ContactEnd) == 5, "EventHooks::listens is indexed by kind");
} // namespace

// Walks the events in the order the step recorded them and hands each to its first party, then to
// its second, each seeing the other as the object it touched.
void World::deliverPhysicsEvents() {
    // Handlers may add, remove or switch colliders, which leaves the step's events as
    // they are; only a step replaces them, and no handler runs one.
    const std::vector<PhysicsEvent>& events = physics_->events();
    for (const PhysicsEvent& event : events) {
        const KeyTarget* ia = keyTarget(event.a);
        const KeyTarget* ib = keyTarget(event.b);
        // A forgotten key finds no target, and then the event is dropped for both parties.
        if (!ia || !ib) {
            continue;
        }
        // Bodies without a collider and characters give null here: they have no enabled switch to
        // check, and the other party receives a Collision with a null collider.
        auto colliderOf = [](const KeyTarget& target) -> Collider* {
            return target.kind == kColliderPart ? static_cast<Collider*>(target.part) : nullptr;
        };
        auto takesPart = [&](const KeyTarget& party) {
            const Collider* collider = colliderOf(party);
            return !party.object->isDestroyed() && party.object->activeInHierarchy() &&
                   (collider == nullptr || collider->enabled());
        };
        // Copied rather than used through the pointers: a handler that brings an object into play
        // can make registerPhysics grow keys_, which would leave ia and ib dangling.
        const KeyTarget a = *ia;
        const KeyTarget b = *ib;
        // A party switched off or destroyed by an earlier pair's handler takes no further part in this
        // step. Both parties of one pair hear of it, though: a bullet that destroys itself on entering
        // must still reach the enemy it entered.
        if (!takesPart(a) || !takesPart(b)) {
            continue;
        }
        auto deliver = [&](const KeyTarget& self, const KeyTarget& other, Vec3 normal) {
            GameObject* object = self.object;
            GameObject* otherObject = other.object;
            // Checks only the receiver, again for each side: if a's handler destroys b, b hears
            // nothing, but if a destroys itself, b is still told.
            if (object->isDestroyed() || !object->activeInHierarchy()) {
                return;
            }
            const Collision collision{otherObject, colliderOf(other), normal, event.point};
            // Goes by index and rereads the size because a handler may attach a behaviour to this
            // same object, and growing the vector would invalidate iterators.
            for (std::size_t i = 0; i < object->behaviours_.size(); ++i) {
                Behaviour* b = object->behaviours_[i].get();
                if (!b->isActing()) {
                    continue;
                }
                // Made during this frame's steps: set it up before its first event.
                ensureCreated(*b);
                // Setting the behaviour up can run its own code, which may switch it off, so
                // isActing is asked a second time.
                if (!b->isActing() || !b->type().events.listens[static_cast<int>(event.kind)]) {
                    continue;
                }
                switch (event.kind) {
                case PhysicsEventKind::TriggerEnter:
                    runGuarded(*b, Callback::TriggerEnter, [&] { b->onTriggerEnter(collision); });
                    break;
                case PhysicsEventKind::TriggerStay:
                    runGuarded(*b, Callback::TriggerStay, [&] { b->onTriggerStay(collision); });
                    break;
                case PhysicsEventKind::TriggerExit:
                    runGuarded(*b, Callback::TriggerExit, [&] { b->onTriggerExit(collision); });
                    break;
                case PhysicsEventKind::ContactBegin:
                    runGuarded(*b, Callback::ContactBegin, [&] { b->onContactBegin(collision); });
                    break;
                case PhysicsEventKind::ContactStay:
                    runGuarded(*b, Callback::ContactStay, [&] { b->onContactStay(collision); });
                    break;
                case PhysicsEventKind::ContactEnd:
                    runGuarded(*b, Callback::ContactEnd, [&] { b->onContactEnd(collision); });
                    break;
                }
            }
        };
        deliver(a, b, event.normal);
        // The normal is turned round for the second party: (0, 1, 0) for a arrives as (0, -1, 0)
        // for b.
        deliver(b, a, -event.normal);
    }
}

// A pose carries no scale; registerPhysics reads the scale separately when it adds shapes.
Pose World::worldPose(const GameObject& object) const {
    return Pose{object.transform_.position(), object.transform_.rotation()};
}

void World::syncTransformsToPhysics() {
    // Takes the whole queue and leaves the member empty. Each flag is cleared as its object is
    // handled, so a later move can queue it again.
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
        // A first collider that owns the body shares its handle, so the loop above has already
        // posed it. This covers a body that went in without a shape.
        if (object->rigidBody_ && object->rigidBody_->physics_ != kNoPhysicsHandle &&
            (object->colliders_.empty() || !object->colliders_.front()->ownsBody_)) {
            physics_->setPose(object->rigidBody_->physics_, pose);
        }
        if (object->mover_ && object->mover_->physics_ != kNoPhysicsHandle) {
            physics_->setPose(object->mover_->physics_, pose);
        }
    }
}

// Puts an object's parts into the physics world, or switches them back on if they kept their
// handles from an earlier stay. The body goes before the loose colliders because it takes the
// first collider as its shape.
void World::registerPhysics(GameObject& object) {
    const Pose pose = worldPose(object);
    const Vec3 scale = object.transform_.lossyScale();
    auto ensureKey = [&](ColliderKey& key, void* part, int kind) {
        // Zero means no key yet, as nextKey_ starts at 1. The first key resizes the table to 2
        // entries and slot 0 stays blank. A part that already has a key keeps it.
        if (key == 0) {
            key = nextKey_++;
            if (keys_.size() <= key) {
                keys_.resize(key + 1);
            }
            keys_[key] = KeyTarget{part, kind, &object};
        }
    };
    std::size_t firstPlaced = 0;
    if (RigidBody* body = object.rigidBody_.get()) {
        if (body->physics_ == kNoPhysicsHandle) {
            Collider* own = object.colliders_.empty() ? nullptr : object.colliders_.front().get();
            // The first collider and the body become one physics entry with one key and one
            // handle. The key is recorded as a collider, so events on the body name that collider.
            if (own) {
                ensureKey(own->key_, own, kColliderPart);
                own->ownsBody_ = true;
                body->key_ = own->key_;
                body->physics_ = physics_->addBody(own->key_, body->desc_, &own->shape, scale, pose,
                                                   own->trigger_, own->enabled_);
                physics_->setMaterial(body->physics_, own->material);
                own->physics_ = body->physics_;
            } else {
                ensureKey(body->key_, body, kBodyPart);
                body->physics_ =
                    physics_->addBody(body->key_, body->desc_, nullptr, scale, pose, false, true);
            }
            // Hands over a velocity that was set while the body had no handle and so could only be
            // stored.
            physics_->setVelocity(body->physics_, body->velocity_);
        } else {
            physics_->setPose(body->physics_, pose);
            Collider* own = object.colliders_.empty() ? nullptr : object.colliders_.front().get();
            // With a shared entry, the first collider's switch decides whether the body is
            // enabled; a body without colliders is simply on.
            physics_->setEnabled(body->physics_, own ? own->enabled_ : true);
        }
        // With a body and three colliders, index 0 belongs to the body and the loop below handles
        // 1 and 2; without a body it starts at 0.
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
            physics_->setMaterial(collider.physics_, collider.material);
        } else {
            physics_->setPose(collider.physics_, pose);
            physics_->setEnabled(collider.physics_, collider.enabled_);
        }
    }
}

// Only disables the entries: handles and keys stay, which is how registerPhysics recognises a
// returning object and skips adding it twice.
void World::unregisterPhysics(GameObject& object) {
    if (object.rigidBody_ && object.rigidBody_->physics_ != kNoPhysicsHandle) {
        object.rigidBody_->velocity_ = physics_->velocity(object.rigidBody_->physics_);
        physics_->setEnabled(object.rigidBody_->physics_, false);
    }
    for (const auto& collider : object.colliders_) {
        // A collider that owns the body shares the handle already disabled above.
        if (collider->physics_ != kNoPhysicsHandle && !collider->ownsBody_) {
            physics_->setEnabled(collider->physics_, false);
        }
    }
    if (object.mover_ && object.mover_->physics_ != kNoPhysicsHandle) {
        physics_->setEnabled(object.mover_->physics_, false);
    }
}

// Queues the object for syncTransformsToPhysics instead of posing it at once. The flag keeps it to
// one entry, however often it moves before the next sync.
void World::transformChanged(GameObject& object) {
    if (object.isTemplate_ || !object.made_) {
        return;
    }
    const bool hasPhysics = !object.colliders_.empty() || object.rigidBody_ || object.mover_;
    if (hasPhysics && !object.physicsDirty_) {
        object.physicsDirty_ = true;
        physicsDirty_.push_back(&object);
    }
    // Children's world poses follow the parent's, so the walk goes on even when this object has no
    // physics parts or is already queued.
    for (GameObject* child : object.children_) {
        transformChanged(*child);
    }
}

void World::colliderEnabledChanged(Collider& collider) {
    // On an inactive object the entry must stay disabled; registerPhysics reads enabled_ when the
    // object returns.
    if (collider.physics_ != kNoPhysicsHandle && collider.owner_->activeInHierarchy_) {
        physics_->setEnabled(collider.physics_, collider.enabled_);
    }
}

void World::colliderTriggerChanged(Collider& collider) {
    // Sent even while the object is inactive, because registerPhysics passes the trigger flag only
    // when it adds the entry, not when it switches one back on.
    if (collider.physics_ != kNoPhysicsHandle) {
        physics_->setTrigger(collider.physics_, collider.trigger_);
    }
}

void World::bodyChanged(RigidBody& body) {
    // Without a handle there is nothing to update: addBody receives the whole desc_ when the body
    // joins.
    if (body.physics_ == kNoPhysicsHandle) {
        return;
    }
    physics_->setKinematic(body.physics_, body.desc_.kinematic);
    physics_->setUseGravity(body.physics_, body.desc_.useGravity);
    physics_->setDrag(body.physics_, body.desc_.drag);
}

Vec3 World::bodyVelocity(const RigidBody& body) const {
    // Once the body has a handle the physics world holds the current velocity, and velocity_ is
    // only the stored copy.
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
    // Out of physics the move is a plain translation: nothing blocks it and grounded_ keeps its
    // last value.
    if (mover.physics_ == kNoPhysicsHandle || !object.activeInHierarchy_) {
        object.transform_.translate(displacement);
        return;
    }
    // Code may have placed the object since the last step.
    physics_->setPose(mover.physics_, worldPose(object));
    const CharacterMoveResult result = physics_->moveCharacter(mover.physics_, displacement);
    mover.grounded_ = result.grounded;
    // Uses the distance the physics world allowed, not the one asked for: from x = 1, a request of
    // 2 that is stopped after 0.5 ends at 1.5.
    const Vec3 target = object.transform_.position() + result.moved;
    object.transform_.setPosition(target);
}

} // namespace platform
