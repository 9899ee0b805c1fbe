// Pointer routing: queued pointer events reach the widget under them, its
// button bindings and its behaviours.
#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace platform {

// Only queues the press. Nothing reaches a widget until deliverPointerEvents drains the queue,
// which keeps downs, drags and ups of all pointers in the order they were reported.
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
// Walks from the object itself up to the root, so one disabled canvas anywhere above hides
// everything below it, even if a nearer canvas is enabled.
bool canvasShown(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (o->widget() && o->widget()->kind == Widget::Kind::Canvas && !o->widget()->canvasEnabled) {
            return false;
        }
    }
    return true;
}

// The object must have a widget. The test is an upright rectangle about the position: rotation is
// ignored and the edges count as inside.
bool contains(const GameObject& object, Vec2 point) {
    const Widget& w = *object.widget();
    const Vec3 centre = object.transform().position();
    const Vec3 scale = object.transform().lossyScale();
    // The absolute scale keeps a mirrored widget hittable: a width of 100 at scale -2 gives a half
    // width of 100, not -100.
    const Vec2 half = w.size * Vec2(std::fabs(scale.x), std::fabs(scale.y)) * 0.5f;
    return point.x >= centre.x - half.x && point.x <= centre.x + half.x && point.y >= centre.y - half.y &&
           point.y <= centre.y + half.y;
}
// The slider's value where `position` lies along its track.
void slideTo(GameObject& slider, Vec2 position) {
    Widget& w = *slider.widget();
    const float left = slider.transform().position().x - w.size.x * 0.5f;
    // Positions past either end stick to that end, and a track without width gives the minimum
    // instead of dividing by zero. With the left edge at 100 and a width of 200, x = 150 gives
    // 0.25, which is 2.5 on a range of 0 to 10.
    const float t = w.size.x > 0 ? std::clamp((position.x - left) / w.size.x, 0.0f, 1.0f) : 0.0f;
    w.setValue(w.minValue + (w.maxValue - w.minValue) * t);
}
} // namespace

GameObject* World::widgetAt(Vec2 position) const {
    GameObject* top = nullptr;
    objectsInOrder(); // brings the widgets' list up to date
    for (GameObject* o : widgetsInOrder_) {
        const Widget* w = o->widget_.get();
        // Text is passed over, so a label lying on a button lets the press through to the button.
        if (o->activeInHierarchy_ && w->raycastTarget && w->kind != Widget::Kind::Canvas &&
            w->kind != Widget::Kind::Text && canvasShown(*o) && contains(*o, position)) {
            top = o; // later in scene order is drawn on top
        }
    }
    return top;
}

// Null means either that the pointer is not down or that its press has no widget to go to; callers
// treat both alike.
GameObject* World::pointerTarget(int pointerId) const {
    auto it = pressed_.find(pointerId);
    return it == pressed_.end() ? nullptr : it->second.target.get();
}

bool World::isPressed(const GameObject& object) const {
    for (const auto& [id, pointer] : pressed_) {
        if (pointer.target.get() == &object) {
            return true;
        }
    }
    return false;
}

// False means the target, behaviour or operation was not found. True means the call was made, even
// if it stopped at a missing reference, which is reported here; other exceptions pass to the
// caller.
bool World::invoke(const UiBinding& binding, const Json& valueArgument) {
    GameObject* target = binding.target.get();
    if (!target) {
        return false;
    }
    // An argument fixed in the binding wins; the caller's value is used only where the binding has
    // none.
    const Json& argument = binding.argument.is_null() ? valueArgument : binding.argument;
    if (binding.behaviour == "GameObject" && binding.operation == "SetActive") {
        // Anything but a boolean true switches the object off, so an argument of 1 deactivates it.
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
    // A press in a scene's first frame must find its behaviour set up, as a touch does.
    if (behaviour->isActing()) {
        ensureCreated(*behaviour);
    }
    try {
        op->call(*behaviour, argument);
    } catch (const MissingReference& error) {
        reportMissingReference(*behaviour, Callback::Operation, error, binding.operation);
    }
    return true;
}

void World::deliverPointerEvents() {
    // The queue is emptied before the first event is handled, so events queued by a callback wait
    // for the next delivery and cannot disturb this loop.
    for (const PendingPointer& p : std::exchange(pendingPointers_, {})) {
        const PointerEvent event{p.pointerId, p.position};
        auto forBehaviours = [&](GameObject* target, Callback kind, auto&& call) {
            // The size is read again on each pass because a callback may change the list.
            for (std::size_t i = 0; target && i < target->behaviours_.size(); ++i) {
                Behaviour* b = target->behaviours_[i].get();
                if (b->isActing()) {
                    // A touch in a behaviour's very first frame must find it set up.
                    ensureCreated(*b);
                    runGuarded(*b, kind, [&] { call(*b); });
                }
            }
        };
        switch (p.kind) {
        case PendingPointer::Kind::Down: {
            GameObject* target = widgetAt(p.position);
            // Recorded before any callback, so isPressed already holds inside them. A press on
            // nothing is stored too, replacing whatever this pointer held before.
            pressed_[p.pointerId] = PressedPointer{ObjectRef(target)};
            if (!target) {
                break;
            }
            Widget& w = *target->widget_;
            if (w.interactable && w.kind == Widget::Kind::Button) {
                // The loop runs over a copy because an invoked operation may change the widget's
                // own bindings.
                for (const auto& binding : std::vector<UiBinding>(w.onDown)) {
                    invoke(binding);
                }
            }
            // A tap on a slider's track sets it there, as a drag does.
            if (w.interactable && w.kind == Widget::Kind::Slider) {
                slideTo(*target, p.position);
            }
            forBehaviours(target, Callback::PointerDown, [&](Behaviour& b) { b.onPointerDown(event); });
            break;
        }
        case PendingPointer::Kind::Drag: {
            // A drag follows the widget that was pressed, not the one now under the pointer, so a
            // slider keeps moving after the finger leaves its track.
            GameObject* target = pointerTarget(p.pointerId);
            if (!target || !target->activeInHierarchy_) {
                break;
            }
            Widget& w = *target->widget_;
            if (w.kind == Widget::Kind::Slider && w.interactable) {
                slideTo(*target, p.position);
            }
            forBehaviours(target, Callback::Drag, [&](Behaviour& b) { b.onDrag(event); });
            break;
        }
        case PendingPointer::Kind::Up: {
            GameObject* target = pointerTarget(p.pointerId);
            // Forgotten after the target is read but before the callbacks, which therefore no
            // longer see this pointer as pressing the widget.
            pressed_.erase(p.pointerId);
            if (!target) {
                break;
            }
            Widget& w = *target->widget_;
            // Read before the onUp bindings run. If one of them hides the widget, the click is
            // still lost, because widgetAt below looks afresh and skips inactive objects.
            const bool active = target->activeInHierarchy_;
            if (active && w.interactable && w.kind == Widget::Kind::Button) {
                for (const auto& binding : std::vector<UiBinding>(w.onUp)) {
                    invoke(binding);
                }
            }
            forBehaviours(target, Callback::PointerUp, [&](Behaviour& b) { b.onPointerUp(event); });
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
