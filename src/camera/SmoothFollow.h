#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// A camera that may first drift down for a while, then sticks to the player at
// a fixed offset, placed exactly after every frame tick.
class SmoothFollow : public platform::Behaviour {
  public:
    bool isStopMoving = false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float waitTime1 = 0.0f;
    float moveSpeed = 0.0f;
    platform::Ref<platform::Transform> player;
    platform::Ref<platform::Transform> camera;
    static float distance;

    void onCreate() override;
    void onFrameTick() override;
    void onLateTick() override;

    platform::Sequence Moving();
};

} // namespace fistfall
