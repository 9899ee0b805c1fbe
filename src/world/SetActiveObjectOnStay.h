#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// An interaction zone: shows the interaction button while the player stands
// in it, and is gone (with the button) once the player has interacted.
class SetActiveObjectOnStay : public platform::Behaviour {
  public:
    platform::ObjectRef interactButton;

    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onTriggerExit(const platform::Collision& collision) override;
};

} // namespace fistfall
