#include "camera/CameraFollow.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Time.h"

namespace fistfall {

platform::Vec3 approachStep(platform::Vec3 camera, platform::Vec3 targetPosition, platform::Vec3 offset,
                            float speed, float dt) {
    const platform::Vec3 error = targetPosition - (camera + offset);
    const float length = glm::length(error);
    // A camera already at rest must not divide by a zero length.
    const platform::Vec3 unit = length > 1e-5f ? error / length : platform::Vec3(0.0f);
    return camera + dt * speed * length * unit;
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
    const platform::Vec3 current = transform().position();
    targetPos = approachStep(current, followed->transform().position(), offset, speed, time().deltaTime());
    // Interpolating with a factor of 1 lands exactly on the step's end.
    const float t = std::clamp(1.0f, 0.0f, 1.0f);
    transform().setPosition(current + (targetPos - current) * t);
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
