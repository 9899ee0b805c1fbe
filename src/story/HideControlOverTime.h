#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A volume that starts a conversation and, for `waitTime` seconds, freezes the
// player and hides the action buttons; then it is used up.
class HideControlOverTime : public platform::Behaviour {
  public:
    platform::ObjectRef dialogue;
    platform::ObjectRef actionControl;
    float waitTime = 0.0f;

    void onTriggerEnter(const platform::Collision& collision) override;

    platform::Sequence StartDialogue();
};

} // namespace fistfall
