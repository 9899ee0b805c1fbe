/*
 * Toggles a door's animator from a key press, using trigger events to know whether the player is
 * near. Entering shows the shared prompt and sets PlayerInCollider, leaving undoes both, and the
 * frame tick accepts the key only while both hold. An accepted press sets OpenTrigger, which the
 * next tick turns into OpenDoor().
 */
#include "world/Door.h"

#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

namespace {
// Gives null for a null object, one without a widget, or a widget of another kind, so callers need
// a single test.
platform::Widget* canvasOf(platform::GameObject* object) {
    platform::Widget* widget = object ? object->widget() : nullptr;
    return widget && widget->kind == platform::Widget::Kind::Canvas ? widget : nullptr;
}
} // namespace

void Door::onCreate() {
    platform::GameObject* leaf = object().findChild(names::DoorAnimator);
    animator = platform::Ref<platform::Animator>(leaf);
    platform::GameObject* prompt = world().find(names::InteractionUI);
    interactionUI = platform::Ref<platform::Widget>(canvasOf(prompt) ? prompt : nullptr);
    // Must follow the lookup above, since ShowPrompt() works through interactionUI.
    ShowPrompt(false);
}

void Door::onFrameTick() {
    // Handled before the key test, so a press made in one tick moves the door in the next.
    if (OpenTrigger) {
        OpenDoor();
        OpenTrigger = false;
    }
    platform::Widget* canvas = interactionUI.get();
    const bool promptShown = canvas && canvas->object().activeInHierarchy() &&
                             canvas->object().rootCanvas()->widget()->canvasEnabled;
    // The prompt is shared, so it can be up because of another door; PlayerInCollider picks the
    // door the player stands at.
    if (promptShown && input().keyDown(inputs::DoorKey) && PlayerInCollider) {
        OpenTrigger = true;
    }
}

void Door::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        ShowPrompt(true);
        PlayerInCollider = true;
    }
}

void Door::onTriggerExit(const platform::Collision& collision) {
    if (collision.compareTag(tags::Player)) {
        ShowPrompt(false);
        PlayerInCollider = false;
    }
}

void Door::OpenDoor() {
    if (platform::Animator* leaf = animator.get()) {
        // The animator's own flag is the record of open or shut; writing its opposite makes one
        // call open and the next shut.
        leaf->setBool(params::IsOpen, !leaf->getBool(params::IsOpen));
    }
}

void Door::ShowPrompt(bool shown) {
    // A scene without the prompt still has working doors.
    if (platform::Widget* canvas = interactionUI.get()) {
        canvas->object().rootCanvas()->widget()->canvasEnabled = shown;
    }
}

namespace {
using platform::state;
const platform::BehaviourType<Door> type{"Door",
                                         {
                                             state("animator", &Door::animator),
                                             state("interactionUI", &Door::interactionUI),
                                             state("OpenTrigger", &Door::OpenTrigger),
                                             state("PlayerInCollider", &Door::PlayerInCollider),
                                         },
                                         {platform::operation("OpenDoor", &Door::OpenDoor)},
                                         {platform::Part::Collider}};
} // namespace

} // namespace fistfall
