#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Drives a car (a kinematic body or a placed collider) back and forth between
// two points of its road at a steady speed, facing the way it goes, resting one
// physics step at each end. The training ground's car; docs/scene-format.md.
class CarMover : public platform::Behaviour {
  public:
    platform::Vec3 pointA{0.0f};
    platform::Vec3 pointB{0.0f};
    float speed = 0.0f;
    bool isHeadingToB = true;

    void onCreate() override;
    void onPhysicsTick() override;
};

} // namespace fistfall
