#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A door the player opens and shuts with the interaction key while standing in
// its volume; every door shares the one on-screen prompt.
class Door : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::Widget> interactionUI;
    bool OpenTrigger = false;
    bool PlayerInCollider = false;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onTriggerExit(const platform::Collision& collision) override;

    void OpenDoor();

  private:
    void ShowPrompt(bool shown);
};

} // namespace fistfall
