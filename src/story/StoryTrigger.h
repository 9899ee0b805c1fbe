#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A volume whose own conversation starts the first time the player walks in;
// the volume stays, later entries do nothing.
class StoryTrigger : public platform::Behaviour {
  public:
    bool isTriggering = false;

    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
