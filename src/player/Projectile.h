#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

// A fired or thrown object that vanishes at a destroyer volume.
class Projectile : public platform::Behaviour {
  public:
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
