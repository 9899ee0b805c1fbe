#pragma once
#include "enemies/EnemyBase.h"

namespace fistfall {

// A member of the enemy family that lobs a rock clone at the player. Starts
// with 3 health whatever was authored, is not pinned to the plane, ignores pits
// and edges, and releases its rock even if it died during the throw. Its death
// is not counted for level 5. It carries the shooter's edge retreat, but nothing
// starts it.
class EnemyThrower : public EnemyBase {
  public:
    platform::TemplateRef attack;
    platform::Ref<platform::Transform> attackSpawner;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
};

} // namespace fistfall
