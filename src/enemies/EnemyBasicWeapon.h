#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A melee enemy's weapon volume. Its owner switches it on for each strike; the
// first touch of the player shows a hit effect and switches it off again, so a
// window hurts at most once.
class EnemyBasicWeapon : public platform::Behaviour {
  public:
    platform::TemplateRef impact;
    platform::Ref<platform::Collider> coll;

    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
