#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Closes a border behind the player the first time the player walks in.
class SetActiveBorderOnTrigger : public platform::Behaviour {
  public:
    platform::ObjectRef borderClosed;

    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
