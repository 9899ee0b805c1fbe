/*
 * Moves the object a fixed step along a straight line each physics tick and swaps the target
 * whenever an end is reached.
 */
#include "world/CarMover.h"

#include <glm/geometric.hpp>

#include "platform/World.h"

namespace fistfall {

void CarMover::onCreate() {
    // The car starts at pointA wherever the scene placed it, so the first leg is the full lane.
    transform().setPosition(pointA);
    isHeadingToB = true;
    transform().setRotation(platform::lookRotation(pointB - pointA));
}

void CarMover::onPhysicsTick() {
    const platform::Vec3 target = isHeadingToB ? pointB : pointA;
    const platform::Vec3 toTarget = target - transform().position();
    const float remaining = glm::length(toTarget);
    const float stepLength = speed * time().deltaTime();
    // Landing exactly on the target prevents overshoot: at speed 10 and a 0.02 s tick the step is
    // 0.2, so with 0.15 left the car snaps to the end and turns, and the spare 0.05 is dropped.
    // With a speed of 0 or more, the return also keeps a zero remaining from reaching the division
    // below.
    if (remaining <= stepLength) {
        transform().setPosition(target);
        isHeadingToB = !isHeadingToB;
        const platform::Vec3 next = isHeadingToB ? pointB : pointA;
        transform().setRotation(platform::lookRotation(next - target));
        return;
    }
    transform().setPosition(transform().position() + toTarget / remaining * stepLength);
}

namespace {
using platform::field;
const platform::BehaviourType<CarMover> type{"CarMover",
                                             {
                                                 field("pointA", &CarMover::pointA),
                                                 field("pointB", &CarMover::pointB),
                                                 field("speed", &CarMover::speed),
                                                 platform::state("isHeadingToB", &CarMover::isHeadingToB),
                                             }};
} // namespace

} // namespace fistfall
