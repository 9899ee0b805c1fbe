#pragma once
#include "enemies/EnemyBase.h"

namespace fistfall {

// A member of the enemy family that fires a bullet clone from its spawn point
// instead of striking. Not pinned to the plane; its death refills the player's
// pistol to 12 and is not counted for level 5. A shooter killed before the
// release fires its animation but no bullet.
class EnemyShooter : public EnemyBase {
  public:
    platform::TemplateRef attack;
    platform::Ref<platform::Transform> attackSpawner;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onTriggerStay(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
};

} // namespace fistfall
