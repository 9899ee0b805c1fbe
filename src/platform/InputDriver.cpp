/*
 * Plays the on-screen controls on behalf of keys and a gamepad by sending finger-like downs, drags
 * and ups to a PointerSink. press and release act on an action number and remember what is held;
 * update turns the held directions, or the pad's stick, into one finger dragging the stick widget.
 * Each down on a held button or the stick is remembered so that release, update or releaseAll can
 * send the matching up.
 */
#include "platform/InputDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace platform {

namespace {

Vec2 centreOf(const GameObject& object) {
    const Vec3 p = object.transform().position();
    return {p.x, p.y};
}

template <class Map> std::optional<int> lookUp(const Map& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? std::nullopt : std::optional<int>(it->second);
}

} // namespace

std::optional<int> InputBindings::actionForKey(const std::string& name) const {
    return lookUp(keys, name);
}

std::optional<int> InputBindings::actionForGamepadButton(const std::string& name) const {
    return lookUp(gamepadButtons, name);
}

const ActionBinding* InputBindings::binding(int action) const {
    return action >= 0 && action < static_cast<int>(actions.size()) ? &actions[action] : nullptr;
}

void WorldPointerSink::down(int pointerId, Vec2 at) {
    world_.pointerDown(pointerId, at);
}
void WorldPointerSink::drag(int pointerId, Vec2 at) {
    world_.pointerDrag(pointerId, at);
}
void WorldPointerSink::up(int pointerId, Vec2 at) {
    world_.pointerUp(pointerId, at);
}

// Only an active widget whose behaviour is enabled counts, and the first such object wins.
GameObject* findStick(const World& world, const std::string& behaviour) {
    if (behaviour.empty()) {
        return nullptr;
    }
    for (GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy() || !o->widget()) {
            continue;
        }
        if (const Behaviour* b = o->behaviour(behaviour); b && b->enabled()) {
            return o;
        }
    }
    return nullptr;
}

GameObject* findButton(const World& world, const std::vector<std::string>& operations,
                       const std::vector<std::string>& avoid) {
    // True if any of the widget's three pointer lists calls one of the named operations.
    auto boundTo = [](const Widget& w, const std::vector<std::string>& names) {
        for (const auto* list : {&w.onClick, &w.onDown, &w.onUp}) {
            for (const UiBinding& b : *list) {
                if (std::find(names.begin(), names.end(), b.operation) != names.end()) {
                    return true;
                }
            }
        }
        return false;
    };
    GameObject* best = nullptr;
    for (GameObject* o : world.allObjects()) {
        const Widget* w = o->widget();
        if (!w || o->isDestroyed() || !o->activeInHierarchy() || !boundTo(*w, operations) ||
            boundTo(*w, avoid)) {
            continue;
        }
        // Hidden, on a hidden canvas or covered: a finger at its centre would press something else.
        if (world.widgetAt(centreOf(*o)) != o) {
            continue;
        }
        // The first match is kept unless a later one is interactable and it is not, so a disabled
        // button is chosen only when no enabled one qualifies.
        if (!best || (w->interactable && !best->widget()->interactable)) {
            best = o;
        }
    }
    return best;
}

// Both held lists get one entry per action, so an action number indexes them and the bindings
// alike.
InputDriver::InputDriver(World& world, PointerSink& sink, const InputBindings& bindings)
    : world_(world), sink_(sink), bindings_(bindings), keyHeld_(bindings.actions.size(), false),
      buttonHeld_(bindings.actions.size()) {}

// Reads the range from the stick behaviour's own field, so the drag matches that stick's setting.
// A missing field, a non-number or a value of 0 or less falls back to the default.
float InputDriver::movementRange(const GameObject& knob) const {
    if (const Behaviour* b = knob.behaviour(bindings_.stickBehaviour)) {
        if (const FieldInfo* f = b->type().field(bindings_.stickRangeField)) {
            const Json v = f->dump(*b);
            if (v.is_number() && v.get<float>() > 0.0f) {
                return v.get<float>();
            }
        }
    }
    return bindings_.defaultStickRange;
}

// Entries whose object is gone are dropped first. The returned pointer goes into knobs_, so it is
// good only until the next call, which may erase or add entries.
const InputDriver::KnownKnob* InputDriver::knob() {
    std::erase_if(knobs_, [](const KnownKnob& k) { return !k.object; });
    GameObject* stick = findStick(world_, bindings_.stickBehaviour);
    if (!stick) {
        return nullptr;
    }
    for (const KnownKnob& k : knobs_) {
        if (k.object.get() == stick) {
            return &k;
        }
    }
    // The centre at first sight is kept as the rest position; later calls return it even when
    // dragging has moved the knob.
    knobs_.push_back({ObjectRef(stick), centreOf(*stick)});
    return &knobs_.back();
}

bool InputDriver::stickHeldTowards(StickDirection direction) const {
    for (std::size_t i = 0; i < keyHeld_.size(); ++i) {
        if (keyHeld_[i] && bindings_.actions[i].stick == direction) {
            return true;
        }
    }
    return false;
}

// Keys win over the pad. Right and Up give (1, 1), normalised to about (0.71, 0.71), so diagonals
// reach no farther than straight pushes. Opposite keys cancel to zero, which cannot be normalised,
// and the pad's value is used.
Vec2 InputDriver::stickDirection() const {
    auto held = [this](StickDirection d) { return stickHeldTowards(d) ? 1.0f : 0.0f; };
    const Vec2 keys{held(StickDirection::Right) - held(StickDirection::Left),
                    held(StickDirection::Up) - held(StickDirection::Down)};
    if (keys != Vec2(0.0f)) {
        return glm::normalize(keys);
    }
    return padStick_;
}

bool InputDriver::anyHeld() const {
    return stickHeld_ || padStick_ != Vec2(0.0f) ||
           std::any_of(keyHeld_.begin(), keyHeld_.end(), [](bool held) { return held; });
}

// Tries a game key, then a stick direction, then a button, and returns whether the action did
// anything. An action already held returns false, so key repeat sends no second down.
bool InputDriver::press(int action) {
    if (!isAction(action) || keyHeld_[action]) {
        return false;
    }
    const ActionBinding& binding = bindings_.actions[action];
    // Not marked as held: the key lasts until Input::endFrame clears it, and needs no release.
    if (!binding.gameKey.empty()) {
        world_.input().pressKey(binding.gameKey);
        return true;
    }
    if (binding.stick != StickDirection::None) {
        keyHeld_[action] = true;
        return true;
    }
    if (binding.operations.empty()) {
        return false;
    }
    GameObject* button = findButton(world_, binding.operations);
    // The second choice is sought only when no button for the main operations can be pressed.
    if (!button && !binding.otherwise.empty()) {
        button = findButton(world_, binding.otherwise, binding.otherwiseAvoid);
    }
    if (!button) {
        return false;
    }
    if (!binding.held) {
        return tap(*button, pointerFor(action));
    }
    const Vec2 at = centreOf(*button);
    sink_.down(pointerFor(action), at);
    keyHeld_[action] = true;
    // The press position is kept so that release can still lift the finger if the button is
    // destroyed meanwhile.
    buttonHeld_[action] = HeldButton{ObjectRef(button), at};
    return true;
}

bool InputDriver::tap(GameObject& button, int pointerId) {
    const Vec2 at = centreOf(button);
    sink_.down(pointerId, at);
    sink_.up(pointerId, at);
    return true;
}

bool InputDriver::pauseForBackground() {
    if (!bindings_.backgroundAction) {
        return false;
    }
    const ActionBinding* binding = bindings_.binding(*bindings_.backgroundAction);
    if (!binding || binding->operations.empty()) {
        return false;
    }
    // Uses the same search as press, so nothing is tapped when the button is hidden or covered.
    GameObject* button = findButton(world_, binding->operations);
    return button && tap(*button, pointerFor(*bindings_.backgroundAction));
}

void InputDriver::release(int action) {
    if (!isAction(action)) {
        return;
    }
    keyHeld_[action] = false;
    // Taps, game keys and stick directions leave no entry here, so releasing them sends no up.
    if (buttonHeld_[action]) {
        const GameObject* button = buttonHeld_[action]->object.get();
        // Lifts at the button's present centre in case it moved while held.
        sink_.up(pointerFor(action), button ? centreOf(*button) : buttonHeld_[action]->at);
        buttonHeld_[action].reset();
    }
}

void InputDriver::releaseAll() {
    for (std::size_t i = 0; i < keyHeld_.size(); ++i) {
        release(static_cast<int>(i));
    }
    // Cleared together with the keys, so the next update does not take hold of the stick again.
    padStick_ = Vec2(0.0f);
    if (stickHeld_) {
        sink_.up(kStickPointer, lastDrag_);
        stickHeld_ = false;
    }
}

void InputDriver::update() {
    const KnownKnob* k = knob();
    const Vec2 direction = stickDirection();
    const bool wanted = k != nullptr && direction != Vec2(0.0f);
    // Lifts when the direction returns to zero, the stick disappears or another stick takes its
    // place. The test of wanted comes first because k may be null without it.
    if (stickHeld_ && (!wanted || !(k->object == stickObject_))) {
        sink_.up(kStickPointer, lastDrag_); // a finger lifts where it last was
        stickHeld_ = false;
    }
    if (!wanted) {
        return;
    }
    GameObject* stick = k->object.get();
    // Measured from rest, not from the knob's current place, or the target would run ahead of the
    // moving knob. With rest at (200, 150), range 100 and direction (1, 0), it is (300, 150).
    const Vec2 target = k->rest + direction * movementRange(*stick);
    if (!stickHeld_) {
        const Vec2 at = centreOf(*stick);
        if (world_.widgetAt(at) != stick) {
            return; // covered (a menu over the stick): a finger could not take it either
        }
        // A new hold goes straight on to the drag below, which sets lastDrag_ before any later
        // lift uses it.
        sink_.down(kStickPointer, at);
        stickHeld_ = true;
        stickObject_ = k->object;
    } else if (target == lastDrag_) {
        return; // a finger held still makes no drags
    }
    sink_.drag(kStickPointer, target);
    lastDrag_ = target;
}

} // namespace platform
