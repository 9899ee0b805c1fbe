#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Switches an obstacle on for `onDuration` seconds and off for `offDuration`, for ever.
class SetActiveOnOffOverTime : public platform::Behaviour {
  public:
    float onDuration = 0.0f;
    float offDuration = 0.0f;
    platform::ObjectRef obstacle;
    bool isCoroutineOn = false;

    void onCreate() override;
    void onFrameTick() override;

    platform::Sequence SetActive();
};

} // namespace fistfall
