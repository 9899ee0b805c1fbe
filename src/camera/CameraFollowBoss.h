#pragma once
#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace fistfall {

// The second boss's arena camera: the follow camera's approach with two
// built-in framings, a wider and higher one while the boss flies.
class CameraFollowBoss : public platform::Behaviour {
  public:
    static constexpr platform::Vec3 kGroundOffset{0.0f, -7.0f, 15.0f};
    static constexpr platform::Vec3 kFlyingOffset{0.0f, -12.0f, 28.0f};

    float speed = 15.0f;
    float minDistance = 0.0f;
    platform::ObjectRef target;
    platform::Vec3 offset{0.0f};
    platform::Vec3 targetPos{0.0f};

    void onCreate() override;
    void onPhysicsTick() override;
};

} // namespace fistfall
