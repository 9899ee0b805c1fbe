#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "story/Dialogue.h"

namespace fistfall {

// Holds one conversation and hands it to the scene's dialogue box when asked.
class DialogueTrigger : public platform::Behaviour {
  public:
    Dialogue dialogue;

    void TriggerDialogue();
};

} // namespace fistfall
