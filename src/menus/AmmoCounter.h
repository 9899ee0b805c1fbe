#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// The HUD's ammunition count for whichever gun is selected.
class AmmoCounter : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> pistolAmmoText;

    void onCreate() override;
    void onFrameTick() override;
};

} // namespace fistfall
