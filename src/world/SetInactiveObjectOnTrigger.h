#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Removes an object the first time the player walks into the volume.
class SetInactiveObjectOnTrigger : public platform::Behaviour {
  public:
    platform::ObjectRef target;

    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
