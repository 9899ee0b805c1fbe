#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// While the player stands in its volume, clones an obstacle at its own pose
// every `duration` seconds.
class SpawningObjectNearPlayer : public platform::Behaviour {
  public:
    platform::TemplateRef obstacle;
    bool isPlayerOnSight = false;
    bool isCoro = false;
    float duration = 0.0f;

    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onTriggerExit(const platform::Collision& collision) override;

    platform::Sequence SpawnObject();
};

} // namespace fistfall
