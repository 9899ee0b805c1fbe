#include "platform/desktop/InputMapping.h"

#include <algorithm>
#include <cmath>

#include "core/Vocabulary.h"
#include "platform/World.h"
#include "platform/desktop/OverlayLayout.h"

namespace platform::desktop {

namespace {

const std::array<ActionBinding, static_cast<std::size_t>(Action::Count)>& bindings() {
    static const std::array<ActionBinding, static_cast<std::size_t>(Action::Count)> table = [] {
        std::array<ActionBinding, static_cast<std::size_t>(Action::Count)> t{};
        auto set = [&t](ActionBinding b) { t[static_cast<std::size_t>(b.action)] = std::move(b); };
        set({Action::Jump, fistfall::inputs::JumpKey, {}, false, {}});
        set({Action::DogBite, fistfall::inputs::DogBiteKey, {}, false, {}});
        set({Action::OpenDoor, fistfall::inputs::DoorKey, {}, false, {}});
        set({Action::StickLeft, "", {}, true, {}});
        set({Action::StickRight, "", {}, true, {}});
        set({Action::StickUp, "", {}, true, {}});
        set({Action::StickDown, "", {}, true, {}});
        set({Action::Punch, "", {"AttackUnarmed", "Attack"}, false, {}});
        set({Action::Block, "", {"StartBlocking", "StopBlocking"}, true, {}});
        set({Action::Fire, "", {"AttackRange"}, false, {}});
        set({Action::BareHands, "", {"ChangeToUnarmed"}, false, {}});
        set({Action::Pistol, "", {"ChangeToPistol"}, false, {}});
        set({Action::Shotgun, "", {"ChangeToRifle"}, false, {}});
        set({Action::Interact, "", {"Interact"}, false, {}});
        set({Action::Pause, "", {"Pause"}, false, {"Resume"}});
        return t;
    }();
    return table;
}

bool isStick(Action a) {
    return a == Action::StickLeft || a == Action::StickRight || a == Action::StickUp ||
           a == Action::StickDown;
}

Vec2 centreOf(const GameObject& object) {
    const Vec3 p = object.transform().position();
    return {p.x, p.y};
}

float movementRange(const GameObject& knob) {
    if (const Behaviour* b = knob.behaviour("Joystick")) {
        if (const FieldInfo* f = b->type().field("MovementRange")) {
            const Json v = f->dump(*b);
            if (v.is_number() && v.get<float>() > 0.0f) {
                return v.get<float>();
            }
        }
    }
    return 50.0f;
}

} // namespace

const ActionBinding& bindingOf(Action action) {
    const auto i = static_cast<std::size_t>(action);
    return bindings()[i < bindings().size() ? i : 0];
}

Action actionForKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE:
        return Action::Jump;
    case SDLK_a:
        return Action::DogBite;
    case SDLK_e:
        return Action::OpenDoor;
    case SDLK_LEFT:
        return Action::StickLeft;
    case SDLK_RIGHT:
        return Action::StickRight;
    case SDLK_UP:
        return Action::StickUp;
    case SDLK_DOWN:
        return Action::StickDown;
    case SDLK_j:
        return Action::Punch;
    case SDLK_k:
        return Action::Block;
    case SDLK_l:
        return Action::Fire;
    case SDLK_1:
    case SDLK_KP_1:
        return Action::BareHands;
    case SDLK_2:
    case SDLK_KP_2:
        return Action::Pistol;
    case SDLK_3:
    case SDLK_KP_3:
        return Action::Shotgun;
    case SDLK_f:
        return Action::Interact;
    case SDLK_ESCAPE:
        return Action::Pause;
    default:
        return Action::None;
    }
}

Action actionForGamepadButton(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return Action::Jump;
    case SDL_CONTROLLER_BUTTON_X:
        return Action::Punch;
    case SDL_CONTROLLER_BUTTON_B:
        return Action::Block;
    case SDL_CONTROLLER_BUTTON_Y:
        return Action::Fire;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return Action::Interact;
    case SDL_CONTROLLER_BUTTON_START:
        return Action::Pause;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Action::StickLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Action::StickRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return Action::StickUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return Action::StickDown;
    default:
        return Action::None;
    }
}

Vec2 stickFromAxes(int x, int y) {
    constexpr float kDeadZone = 0.2f;
    Vec2 v{std::clamp(static_cast<float>(x) / 32767.0f, -1.0f, 1.0f),
           std::clamp(-static_cast<float>(y) / 32767.0f, -1.0f, 1.0f)};
    const float length = glm::length(v);
    if (length <= kDeadZone) {
        return Vec2(0.0f);
    }
    const float scaled = std::min(1.0f, (length - kDeadZone) / (1.0f - kDeadZone));
    return v / length * scaled;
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

GameObject* findJoystick(const World& world) {
    for (GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy() || !o->widget()) {
            continue;
        }
        if (const Behaviour* b = o->behaviour("Joystick"); b && b->enabled()) {
            return o;
        }
    }
    return nullptr;
}

GameObject* findButton(const World& world, const std::vector<std::string>& operations,
                       const std::vector<std::string>& avoid) {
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
        if (!w || !takesPointer(*o) || !boundTo(*w, operations) || boundTo(*w, avoid)) {
            continue;
        }
        if (world.widgetAt(centreOf(*o)) != o) {
            continue; // covered: a finger at its centre would press something else
        }
        if (!best || (w->interactable && !best->widget()->interactable)) {
            best = o;
        }
    }
    return best;
}

const InputDriver::KnownKnob* InputDriver::knob() {
    std::erase_if(knobs_, [](const KnownKnob& k) { return !k.object; });
    GameObject* stick = findJoystick(world_);
    if (!stick) {
        return nullptr;
    }
    for (const KnownKnob& k : knobs_) {
        if (k.object.get() == stick) {
            return &k;
        }
    }
    knobs_.push_back({ObjectRef(stick), centreOf(*stick)});
    return &knobs_.back();
}

Vec2 InputDriver::stickDirection() const {
    auto held = [this](Action a) { return keyHeld_[static_cast<std::size_t>(a)] ? 1.0f : 0.0f; };
    const Vec2 keys{held(Action::StickRight) - held(Action::StickLeft),
                    held(Action::StickUp) - held(Action::StickDown)};
    if (keys != Vec2(0.0f)) {
        return glm::normalize(keys);
    }
    return padStick_;
}

bool InputDriver::press(Action action) {
    const auto i = static_cast<std::size_t>(action);
    if (action == Action::None || action == Action::Count || keyHeld_[i]) {
        return false;
    }
    const ActionBinding& binding = bindingOf(action);
    if (!binding.gameKey.empty()) {
        world_.input().pressKey(binding.gameKey);
        return true;
    }
    if (isStick(action)) {
        keyHeld_[i] = true;
        return true;
    }
    GameObject* button = findButton(world_, binding.operations);
    if (!button && !binding.otherwise.empty()) {
        button = findButton(world_, binding.otherwise, {"MoveScene", "Quit"});
    }
    if (!button) {
        return false;
    }
    if (!binding.held) {
        return tap(*button, pointerFor(action));
    }
    const Vec2 at = centreOf(*button);
    sink_.down(pointerFor(action), at);
    keyHeld_[i] = true;
    buttonHeld_[i] = HeldButton{ObjectRef(button), at};
    return true;
}

bool InputDriver::tap(GameObject& button, int pointerId) {
    const Vec2 at = centreOf(button);
    sink_.down(pointerId, at);
    sink_.up(pointerId, at);
    return true;
}

bool InputDriver::pauseForBackground() {
    GameObject* button = findButton(world_, bindingOf(Action::Pause).operations);
    return button && tap(*button, pointerFor(Action::Pause));
}

void InputDriver::release(Action action) {
    const auto i = static_cast<std::size_t>(action);
    if (action == Action::None || action == Action::Count) {
        return;
    }
    keyHeld_[i] = false;
    if (buttonHeld_[i]) {
        const GameObject* button = buttonHeld_[i]->object.get();
        sink_.up(pointerFor(action), button ? centreOf(*button) : buttonHeld_[i]->at);
        buttonHeld_[i].reset();
    }
}

void InputDriver::releaseAll() {
    for (std::size_t i = 0; i < keyHeld_.size(); ++i) {
        release(static_cast<Action>(i));
    }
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
    if (stickHeld_ && (!wanted || !(k->object == stickObject_))) {
        sink_.up(kStickPointer, lastDrag_); // a finger lifts where it last was
        stickHeld_ = false;
    }
    if (!wanted) {
        return;
    }
    GameObject* stick = k->object.get();
    const Vec2 target = k->rest + direction * movementRange(*stick);
    if (!stickHeld_) {
        const Vec2 at = centreOf(*stick);
        if (world_.widgetAt(at) != stick) {
            return; // covered (a menu over the stick): a finger could not take it either
        }
        sink_.down(kStickPointer, at);
        stickHeld_ = true;
        stickObject_ = k->object;
    } else if (target == lastDrag_) {
        return; // a finger held still makes no drags
    }
    sink_.drag(kStickPointer, target);
    lastDrag_ = target;
}

} // namespace platform::desktop
