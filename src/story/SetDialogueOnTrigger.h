#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A volume that starts a conversation when the player walks in, once.
class SetDialogueOnTrigger : public platform::Behaviour {
  public:
    platform::ObjectRef dialogue;

    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
