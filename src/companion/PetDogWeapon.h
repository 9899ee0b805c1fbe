#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The dog's bite volume. The dog switches it on for each bite; the first enemy
// it meets gets the hit effect and switches it off, so one bite lands on one enemy.
class PetDogWeapon : public platform::Behaviour {
  public:
    platform::TemplateRef impact;
    platform::Ref<platform::Collider> coll;

    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
