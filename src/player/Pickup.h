#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A health or ammunition pickup that vanishes when the player takes it. Its own
// tag ("Health" or "Ammo") tells PlayerStatus what it gives.
class Pickup : public platform::Behaviour {
  public:
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
