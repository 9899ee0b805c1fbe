#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// The HUD's ammunition count for whichever gun is selected.
class AmmoCounter : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> pistolAmmoText;

    void onCreate() override;
    // Late, after every frame tick and sequence of the frame: whoever changes the
    // count this frame, and in whatever order objects tick, the HUD shows the
    // frame's final value.
    void onLateTick() override;
};

} // namespace fistfall
