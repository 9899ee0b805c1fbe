/*
 * Drives a camera with two modes chosen by isStopMoving: while it is true the frame tick drifts
 * the camera down, and once it is false the late tick pins it to the player. Moving, started on
 * creation, makes the switch after waitTime1 seconds. If the flag starts out false, the camera
 * follows from the first late tick.
 */
#include "camera/SmoothFollow.h"

#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Time.h"

namespace fistfall {

// Class-wide and not reset on creation, so a changed value carries over to the next camera.
float SmoothFollow::distance = 10.0f;

void SmoothFollow::onCreate() {
    startSequence(Moving());
}

void SmoothFollow::onFrameTick() {
    if (isStopMoving) {
        // Down along the camera's own axis, which differs from the world's when tilted.
        transform().translateLocal(platform::Vec3(0.0f, -1.0f, 0.0f) * moveSpeed * time().deltaTime());
    }
}

void SmoothFollow::onLateTick() {
    // A scene using this camera always sets the player; without one it holds still.
    platform::Transform* followed = player.get();
    if (!isStopMoving && followed) {
        // Sets the position outright, so the camera jumps into place when the drift ends. With
        // distance 10, (x, y, z) = (0, -0.5, 1) and the player at (3, 1, 0), it lands at (3, 6,
        // -10).
        transform().setPosition(followed->position() - distance * platform::Vec3(x, y, z));
    }
}

platform::Sequence SmoothFollow::Moving() {
    co_await platform::seconds(waitTime1);
    isStopMoving = false;
}

namespace {
using platform::field;
const platform::BehaviourType<SmoothFollow> type{"SmoothFollow",
                                                 {
                                                     field("isStopMoving", &SmoothFollow::isStopMoving),
                                                     field("x", &SmoothFollow::x),
                                                     field("y", &SmoothFollow::y),
                                                     field("z", &SmoothFollow::z),
                                                     field("waitTime1", &SmoothFollow::waitTime1),
                                                     field("moveSpeed", &SmoothFollow::moveSpeed),
                                                     field("player", &SmoothFollow::player),
                                                     field("camera", &SmoothFollow::camera),
                                                 }};
const platform::StaticValue statics[] = {{"SmoothFollow.distance", &SmoothFollow::distance}};
} // namespace

} // namespace fistfall
