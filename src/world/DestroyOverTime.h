#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Removes its object `duration` seconds after its creation step (hit effects and other short-lived clones).
class DestroyOverTime : public platform::Behaviour {
  public:
    float duration = 0.0f;

    void onCreate() override;
};

} // namespace fistfall
