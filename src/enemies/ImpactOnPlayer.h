#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// Shows a hit effect each time the player enters this hazard's volume.
class ImpactOnPlayer : public platform::Behaviour {
  public:
    platform::TemplateRef impact;

    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
