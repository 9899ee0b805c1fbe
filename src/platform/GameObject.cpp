/*
 * Keeps an object's pose, its place in the tree and its components, and passes changes on to
 * World. Local pose values are the truth; world values are a cache held in the GameObject, marked
 * stale down the tree on a change and rebuilt through the ancestors on the next read. Components
 * reach World through the owner_ pointer that the add methods set, and their setters store a new
 * value before telling World, so that it finds the new state.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace platform {

// --- Ref -------------------------------------------------------------------

ObjectRef::ObjectRef(GameObject* object) {
    // A null or destroyed object leaves the reference empty, as handle() does.
    if (object != nullptr && !object->isDestroyed()) {
        *this = object->handle();
    }
}

GameObject* ObjectRef::get() const {
    return world_ ? world_->resolve(index_, generation_) : nullptr;
}

// --- Transform ---------------------------------------------------------------

Transform* Transform::parent() const {
    return owner_->parent() ? &owner_->parent()->transform() : nullptr;
}

Transform::WorldCache& Transform::cache() const {
    return owner_->worldCache_;
}

// Refreshes stale ancestors first, then combines the parent's cache with the local values. With an
// unrotated parent at x = 10 and scale 2, a local x of 1 lands at 10 + 2 * 1 = 12. The getters of
// a root bypass its cache, but its children read it here, so the last branch has to fill it.
void Transform::updateWorld() const {
    WorldCache& c = cache();
    if (const Transform* p = parent()) {
        const WorldCache& up = p->cache();
        if (up.stale) {
            p->updateWorld();
        }
        c.position = up.position + up.rotation * (up.scale * localPosition_);
        c.rotation = up.rotation * localRotation_;
        // Scales multiply axis by axis without regard to rotation, so the skew of a turned child
        // under an uneven scale is not represented.
        c.scale = up.scale * localScale_;
    } else {
        c.position = localPosition_;
        c.rotation = localRotation_;
        c.scale = localScale_;
    }
    c.stale = false;
}

// A root's world values are its local ones: reading them needs no cache, and touches
// no more memory than before there was one (which big flat scenes feel).
Vec3 Transform::position() const {
    if (owner_->parent_ == nullptr) {
        return localPosition_;
    }
    if (cache().stale) {
        updateWorld();
    }
    return cache().position;
}

Quat Transform::rotation() const {
    if (owner_->parent_ == nullptr) {
        return localRotation_;
    }
    if (cache().stale) {
        updateWorld();
    }
    return cache().rotation;
}

Vec3 Transform::lossyScale() const {
    if (owner_->parent_ == nullptr) {
        return localScale_;
    }
    if (cache().stale) {
        updateWorld();
    }
    return cache().scale;
}

void Transform::setPosition(Vec3 position) {
    if (const Transform* p = parent()) {
        const Vec3 scale = p->lossyScale();
        // Undoes the steps of updateWorld in reverse: move, turn, then scale. Under an unrotated
        // parent at x = 10 with scale 2, world x = 12 gives (12 - 10) / 2 = 1. An axis the parent
        // scales to zero has no inverse, so its local value becomes 0 instead of a division by
        // zero.
        const Vec3 local = glm::inverse(p->rotation()) * (position - p->position());
        setLocalPosition(Vec3(scale.x != 0 ? local.x / scale.x : 0.0f,
                              scale.y != 0 ? local.y / scale.y : 0.0f,
                              scale.z != 0 ? local.z / scale.z : 0.0f));
    } else {
        setLocalPosition(position);
    }
}

void Transform::setRotation(const Quat& rotation) {
    if (const Transform* p = parent()) {
        setLocalRotation(glm::inverse(p->rotation()) * rotation);
    } else {
        setLocalRotation(rotation);
    }
}

// A value written equal to itself marks nothing: code that places an object every
// frame where it already stands costs the physics nothing.
void Transform::setLocalPosition(Vec3 position) {
    if (position == localPosition_) {
        return;
    }
    localPosition_ = position;
    changed();
}

void Transform::setLocalRotation(const Quat& rotation) {
    // Normalized before the comparison, so a multiple of the current rotation counts as unchanged
    // and rounding errors from repeated products do not build up in the length.
    const Quat normalized = glm::normalize(rotation);
    if (normalized == localRotation_) {
        return;
    }
    localRotation_ = normalized;
    changed();
}

void Transform::setLocalScale(Vec3 scale) {
    if (scale == localScale_) {
        return;
    }
    localScale_ = scale;
    changed();
}

void Transform::invalidateWorld() {
    WorldCache& c = cache();
    // Everything below a stale object is taken to be stale already, because updateWorld refreshes
    // ancestors before a child. Refreshing a child alone would break that rule, and later moves
    // would stop here and leave it with an old pose. Moving an object repeatedly between reads
    // therefore walks its subtree just once.
    if (c.stale) {
        return;
    }
    c.stale = true;
    for (GameObject* child : owner_->children_) {
        child->transform_.invalidateWorld();
    }
}

void Transform::changed() {
    // The cache is marked first, so a pose read during World's call already gives the new values.
    invalidateWorld();
    owner_->world().transformChanged(*owner_);
}

// --- GameObject -----------------------------------------------------------------

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

ObjectRef GameObject::handle() const {
    return destroyed_ ? ObjectRef() : world_->handleOf(*this);
}

void GameObject::setActive(bool active) {
    // A destroyed object keeps its last flag and World hears nothing more about it.
    if (activeSelf_ == active || destroyed_) {
        return;
    }
    activeSelf_ = active;
    world_->objectActiveChanged(*this);
}

// Looks at direct children, not deeper, and returns the first live match in child order.
GameObject* GameObject::findChild(const std::string& name) const {
    for (GameObject* child : children_) {
        if (child->name() == name && !child->isDestroyed()) {
            return child;
        }
    }
    return nullptr;
}

// Descends one name at a time. For "Arm/Hand" the first pass finds "Arm" and sets start to 4, and
// the second finds "Hand" below it and ends. Empty parts and "." stay where they are, so "" gives
// this object itself and a leading or trailing slash is ignored. ".." has no special meaning and
// is looked up as a child's name.
GameObject* GameObject::findPath(const std::string& path) const {
    const GameObject* current = this;
    std::size_t start = 0;
    while (current != nullptr && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            current = current->findChild(part);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

// Colliders add up, one per call, whereas the single components below are replaced.
Collider& GameObject::addCollider(const ShapeDesc& shape, bool trigger, bool enabled) {
    auto collider = std::make_unique<Collider>();
    collider->shape = shape;
    collider->owner_ = this;
    collider->trigger_ = trigger;
    collider->enabled_ = enabled;
    colliders_.push_back(std::move(collider));
    return *colliders_.back();
}

// A second call destroys the earlier body, so references to it must not be kept. The same holds
// for the other single components below.
RigidBody& GameObject::addRigidBody(const BodyDesc& desc) {
    rigidBody_ = std::make_unique<RigidBody>();
    rigidBody_->owner_ = this;
    rigidBody_->desc_ = desc;
    return *rigidBody_;
}

CharacterMover& GameObject::addCharacterMover() {
    mover_ = std::make_unique<CharacterMover>();
    mover_->owner_ = this;
    return *mover_;
}

Animator& GameObject::addAnimator() {
    animator_ = std::make_unique<Animator>();
    animator_->owner_ = this;
    return *animator_;
}

AudioSource& GameObject::addAudioSource() {
    audio_ = std::make_unique<AudioSource>();
    audio_->owner_ = this;
    return *audio_;
}

Widget& GameObject::addWidget(Widget::Kind kind) {
    widget_ = std::make_unique<Widget>();
    widget_->owner_ = this;
    widget_->kind = kind;
    return *widget_;
}

Look& GameObject::addLook(const Look& look) {
    look_ = std::make_unique<Look>(look);
    return *look_;
}

Camera& GameObject::addCamera(const Camera& camera) {
    camera_ = std::make_unique<Camera>(camera);
    return *camera_;
}

Behaviour* GameObject::behaviour(const std::string& typeName) const {
    for (const auto& b : behaviours_) {
        // The registered name must match exactly; with several of one type, the first attached
        // wins.
        if (b->type().name == typeName) {
            return b.get();
        }
    }
    return nullptr;
}

Behaviour& GameObject::addBehaviour(const std::string& typeName) {
    auto behaviour = TypeRegistry::instance().create(typeName);
    // Thrown before anything is attached, so an unknown name leaves the object as it was.
    if (!behaviour) {
        throw FieldError("unknown behaviour type '" + typeName + "'");
    }
    return world_->attachBehaviour(*this, std::move(behaviour));
}

// Starts at this object and climbs, returning the nearest canvas: one nested in another gives
// itself, not the outer one.
GameObject* GameObject::rootCanvas() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        if (o->widget_ && o->widget_->kind == Widget::Kind::Canvas) {
            return const_cast<GameObject*>(o);
        }
    }
    return nullptr;
}

// --- Components ----------------------------------------------------------------

void Collider::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    owner_->world().colliderEnabledChanged(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger_ == trigger) {
        return;
    }
    trigger_ = trigger;
    owner_->world().colliderTriggerChanged(*this);
}

Vec3 RigidBody::velocity() const {
    return owner_->world().bodyVelocity(*this);
}
void RigidBody::setVelocity(Vec3 velocity) {
    owner_->world().setBodyVelocity(*this, velocity);
}

// Unlike the collider setters, this and the next two do not compare with the old value, so each
// call reaches World even when nothing changes.
void RigidBody::setKinematic(bool kinematic) {
    desc_.kinematic = kinematic;
    owner_->world().bodyChanged(*this);
}

void RigidBody::setUseGravity(bool useGravity) {
    desc_.useGravity = useGravity;
    owner_->world().bodyChanged(*this);
}

void RigidBody::setDrag(float drag) {
    desc_.drag = drag;
    owner_->world().bodyChanged(*this);
}

void CharacterMover::move(Vec3 displacement) {
    owner_->world().moveCharacter(*this, displacement);
}

// Finds a parameter or creates it with value 0, and sets its kind to that of the latest use. The
// returned reference holds until another parameter is added, since the list may then move.
Animator::Parameter& Animator::at(const std::string& name, Kind kind) {
    // Behaviours name their parameters by the same constant every frame: the text that
    // last found each one is looked for by its address first, and only then compared.
    askedBy_.resize(parameters_.size(), nullptr); // a clone's list comes without them
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        // The address is a hint, not proof: another string may later occupy the same place, so the
        // name is compared as well. The stored pointer is not followed, so it may outlive its
        // string.
        if (askedBy_[i] == &name && parameters_[i].name == name) {
            parameters_[i].kind = kind;
            return parameters_[i];
        }
    }
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            // The latest caller's text replaces the earlier one, so two strings with the same
            // content used in turn both take this slower path.
            askedBy_[i] = &name;
            parameters_[i].kind = kind;
            return parameters_[i];
        }
    }
    parameters_.push_back(Parameter{name, kind});
    // Both lists must grow together, as they share their indices.
    askedBy_.push_back(&name);
    return parameters_.back();
}

// Creates nothing, so the getters answer false or 0 for a name not used yet.
const Animator::Parameter* Animator::find(const std::string& name) const {
    for (const auto& p : parameters_) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

namespace {
void changeValue(Animator::Parameter& p, float value, const GameObject* owner) {
    if (p.value != value) {
        p.value = value;
        // Writing the same value again keeps the old frame. A parameter without an owner reports
        // frame 0.
        p.changedFrame = owner ? owner->world().time().frameCount() : 0;
    }
}
} // namespace

void Animator::setBool(const std::string& name, bool value) {
    // A first call with false still creates the parameter, but leaves changedFrame at 0 because
    // the value was 0 already.
    changeValue(at(name, Kind::Bool), value ? 1.0f : 0.0f, owner_);
}

bool Animator::getBool(const std::string& name) const {
    const Parameter* p = find(name);
    return p != nullptr && p->value != 0.0f;
}

void Animator::setFloat(const std::string& name, float value) {
    changeValue(at(name, Kind::Float), value, owner_);
}

float Animator::getFloat(const std::string& name) const {
    const Parameter* p = find(name);
    return p ? p->value : 0.0f;
}

void Animator::setTrigger(const std::string& name) {
    Parameter& p = at(name, Kind::Trigger);
    p.value = 1.0f;
    // Counts calls, not changes: setting twice and then resetting leaves value 0 but fired 2, so a
    // reader comparing counts still notices both.
    ++p.fired;
    p.lastFiredFrame = owner_ ? owner_->world().time().frameCount() : 0;
}

void Animator::resetTrigger(const std::string& name) {
    at(name, Kind::Trigger).value = 0.0f;
}

int Animator::triggerCount(const std::string& name) const {
    const Parameter* p = find(name);
    return p ? p->fired : 0;
}

void AudioSource::play() {
    // Counted even without a clip, in which case nothing is queued. The name, volume and loop flag
    // are copied now, so later changes to the source do not affect this play.
    ++playCount_;
    World& world = owner_->world();
    world.audio().countPlay();
    if (!clip.name.empty()) {
        world.audio().queue(AudioPlay{clip.name, volume, loop});
    }
}

void Widget::setIsOn(bool on) {
    if (isOn_ == on) {
        return;
    }
    // Stored before the handlers run, so one that sets the same state again returns at the check
    // above instead of recursing.
    isOn_ = on;
    for (const auto& binding : onValueChanged) {
        owner_->world().invoke(binding, Json(on));
    }
}

void Widget::setValue(float value) {
    // The bounds are ordered first because std::clamp requires low <= high: with minValue 10 and
    // maxValue 0, a value of 12 becomes 10. The comparison uses the clamped result, so pushing a
    // slider past the end it already stands at runs no handlers.
    const float clamped = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (value_ == clamped) {
        return;
    }
    value_ = clamped;
    for (const auto& binding : onValueChanged) {
        owner_->world().invoke(binding, Json(clamped));
    }
}

} // namespace platform
