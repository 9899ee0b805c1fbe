#pragma once
#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace fistfall {

// Closes a fixed fraction of the gap to a rest point (target position minus
// offset) in every physics tick. Never rotates the camera.
class CameraFollow : public platform::Behaviour {
  public:
    float speed = 12.0f;
    float minDistance = 0.0f;
    platform::ObjectRef target;
    platform::Vec3 offset{0.0f};
    platform::Vec3 targetPos{0.0f};

    void onCreate() override;
    void onPhysicsTick() override;
};

// One first-order approach step toward `targetPosition - offset`; shared by
// both approach cameras. Returns the camera's new position.
platform::Vec3 approachStep(platform::Vec3 camera, platform::Vec3 targetPosition, platform::Vec3 offset,
                            float speed, float dt);

// Moves `camera` one approach step after `followed` and returns the step's end.
platform::Vec3 followStep(platform::Transform& camera, const platform::GameObject& followed,
                          platform::Vec3 offset, float speed, float dt);

} // namespace fistfall
