/*
 * Moves the object along its own right axis, scaling moveSpeed by the tick's delta time, on
 * physics ticks.
 */
#include "world/Ship.h"

#include "platform/World.h"

namespace fistfall {

void Ship::onPhysicsTick() {
    transform().setPosition(transform().position() + transform().right() * moveSpeed * time().deltaTime());
}

namespace {
const platform::BehaviourType<Ship> type{"Ship", {platform::field("moveSpeed", &Ship::moveSpeed)}};
} // namespace

} // namespace fistfall
