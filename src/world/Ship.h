#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Sails steadily along its own right axis for as long as it exists.
class Ship : public platform::Behaviour {
  public:
    float moveSpeed = 0.0f;

    void onPhysicsTick() override;
};

} // namespace fistfall
