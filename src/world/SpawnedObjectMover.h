#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Moves a spawned clone straight ahead by `speed` every frame until its volume
// meets the end of its lane.
class SpawnedObjectMover : public platform::Behaviour {
  public:
    float speed = 0.0f;

    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
