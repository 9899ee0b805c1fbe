#pragma once
#include "enemies/EnemyBase.h"

namespace fistfall {

// An animal of the enemy family: type 0 bites through a weapon window, type 1
// charges (turns on the player once and rushes along that facing at
// `chargingSpeed` x `MoveSpeed`, its charge volume live for the last
// `chargingDuration` seconds); other types never attack. No stun, no edge
// retreat. A charge runs to its end on schedule even if the animal dies.
class EnemyBasicAnimal : public EnemyBase {
  public:
    platform::ObjectRef attack;
    platform::ObjectRef weapon;
    float weaponTriggeredDuration = 0.0f;
    int enemyType = 0;
    float chargingDuration = 0.0f;
    bool isCharging = false;
    float chargingSpeed = 0.0f;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
    platform::Sequence Charging();
    platform::Sequence NextCharging();
};

} // namespace fistfall
