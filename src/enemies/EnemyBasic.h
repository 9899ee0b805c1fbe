#pragma once
#include "enemies/EnemyBase.h"

namespace fistfall {

// The ordinary melee enemy, the first member of the family (enemies/EnemyBase.h).
// It lives on the plane z = 0: sees the player within `MaxDist`, walks straight at
// them, strikes in a fixed rhythm within `attackRadius`, backs away from
// "EnemyEdge" volumes, is stunned by the dog's skill, and dies to punches,
// bullets, cars and pits, counted once. Moved by placement only; physics serves it
// for triggers and contacts.
class EnemyBasic : public EnemyBase {
  public:
    platform::TemplateRef attack;
    platform::ObjectRef weapon;
    platform::Ref<platform::Transform> attackSpawner;
    int enemyType = 0;
    float weaponTriggeredDuration = 0.0f;
    float attackCooldown = 0.0f;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onTriggerStay(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
};

} // namespace fistfall
