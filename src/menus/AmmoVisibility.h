#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// Shows the HUD's ammunition (its label and its count) only while a gun is in
// hand: with bare fists a number of bullets says nothing.
class AmmoVisibility : public platform::Behaviour {
  public:
    platform::ObjectRef label;
    platform::ObjectRef count;

    void onCreate() override;
    // Late, after whatever changed the weapon this frame.
    void onLateTick() override;

  private:
    void follow();
};

} // namespace fistfall
