#include "app/StickFinger.h"

#include "app/Runner.h"
#include "platform/World.h"
#include "player/Joystick.h"

namespace fistfall {

Joystick* StickFinger::stick(platform::World& world) {
    // Looked up again only when objects came or went or the one found is hidden.
    platform::GameObject* found = knob_.get();
    if (!found || population_ != world.populationChanges() || !found->activeInHierarchy()) {
        Joystick* stick = world.findBehaviour<Joystick>();
        knob_ = stick ? &stick->object() : nullptr;
        population_ = world.populationChanges();
        return stick;
    }
    return found->getBehaviour<Joystick>();
}

bool StickFinger::drag(platform::World& world, platform::Vec2 offset) {
    Joystick* stick = this->stick(world);
    if (!stick) {
        return false;
    }
    if (!held_ || world.pointerTarget(pointerId_) == nullptr) {
        // Not held, the knob is at rest (even before the stick has recorded its rest position).
        rest_ = widgetCentre(stick->object());
        world.pointerDown(pointerId_, rest_);
        held_ = true;
    }
    world.pointerDrag(pointerId_, rest_ + offset);
    return true;
}

void StickFinger::release(platform::World& world) {
    Joystick* stick = this->stick(world);
    world.pointerUp(pointerId_, stick ? widgetCentre(stick->object()) : platform::Vec2(0.0f));
    held_ = false;
}

} // namespace fistfall
