/*
 * Moves a camera toward its target in steps proportional to the remaining gap, so it starts fast
 * and eases in. Each physics tick passes the target to followStep, which gets the new position
 * from approachStep, applies it and returns it for targetPos. Without a target the camera and
 * targetPos keep their last values.
 */
#include "camera/CameraFollow.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Time.h"

namespace fistfall {

platform::Vec3 approachStep(platform::Vec3 camera, platform::Vec3 targetPosition, platform::Vec3 offset,
                            float speed, float dt) {
    // The gap is zero when the camera stands at targetPosition - offset, so a negative y in the
    // offset puts the camera above the target.
    const platform::Vec3 error = targetPosition - (camera + offset);
    const float length = glm::length(error);
    // A camera already at rest must not divide by a zero length.
    const platform::Vec3 unit = length > 1e-5f ? error / length : platform::Vec3(0.0f);
    // Length times unit is the gap again, so the step covers dt * speed of it: at speed 12 and dt
    // 0.02 that is 0.24, and a gap of 5 shrinks by 1.2 to 3.8. A product above 1 would overshoot
    // the rest point.
    return camera + dt * speed * length * unit;
}

platform::Vec3 followStep(platform::Transform& camera, const platform::GameObject& followed,
                          platform::Vec3 offset, float speed, float dt) {
    const platform::Vec3 current = camera.position();
    const platform::Vec3 end = approachStep(current, followed.transform().position(), offset, speed, dt);
    // Interpolating with a factor of 1 lands exactly on the step's end.
    const float t = std::clamp(1.0f, 0.0f, 1.0f);
    camera.setPosition(current + (end - current) * t);
    return end;
}

void CameraFollow::onCreate() {
    speed = 12.0f;
    targetPos = transform().position();
}

void CameraFollow::onPhysicsTick() {
    platform::GameObject* followed = target.get();
    if (!followed) {
        return;
    }
    targetPos = followStep(transform(), *followed, offset, speed, time().deltaTime());
}

namespace {
using platform::field;
const platform::BehaviourType<CameraFollow> type{"CameraFollow",
                                                 {
                                                     field("speed", &CameraFollow::speed),
                                                     field("minDistance", &CameraFollow::minDistance),
                                                     field("target", &CameraFollow::target),
                                                     field("offset", &CameraFollow::offset),
                                                     platform::state("targetPos", &CameraFollow::targetPos),
                                                 }};
} // namespace

} // namespace fistfall
