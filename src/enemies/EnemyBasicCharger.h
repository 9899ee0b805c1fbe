#pragma once
#include "enemies/EnemyBase.h"

namespace fistfall {

// A member of the enemy family whose attack releases a charge clone from its
// spawn point `attackDuration` seconds after the animation chosen by
// `enemyType` starts, even if it died meanwhile. No stun, no edge retreat, no
// plane pin.
class EnemyBasicCharger : public EnemyBase {
  public:
    platform::TemplateRef attack;
    platform::Ref<platform::Transform> attackSpawner;
    int enemyType = 0;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
};

} // namespace fistfall
