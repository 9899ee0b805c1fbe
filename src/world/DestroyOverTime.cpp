/*
 * Hands the world a delayed removal of its own object at creation, so no timer has to run here.
 */
#include "world/DestroyOverTime.h"

#include "platform/World.h"

namespace fistfall {

void DestroyOverTime::onCreate() {
    world().destroy(&object(), duration);
}

namespace {
const platform::BehaviourType<DestroyOverTime> type{
    "DestroyOverTime", {platform::field("duration", &DestroyOverTime::duration)}};
} // namespace

} // namespace fistfall
