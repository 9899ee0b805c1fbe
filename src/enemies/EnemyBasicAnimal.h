#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// An animal of the enemy family: type 0 bites through a weapon window, type 1
// charges (turns on the player once and rushes along that facing at
// `chargingSpeed` x `MoveSpeed`, its charge volume live for the last
// `chargingDuration` seconds); other types never attack. No stun, no edge
// retreat. A charge runs to its end on schedule even if the animal dies.
class EnemyBasicAnimal : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::ObjectRef attack;
    platform::ObjectRef weapon;
    float weaponTriggeredDuration = 0.0f;
    platform::ObjectRef player;
    float MoveSpeed = 0.0f;
    int enemyType = 0;
    float attackRadius = 0.0f;
    float MaxDist = 0.0f;
    float attackDuration = 0.0f;
    float chargingDuration = 0.0f;
    float timeNextAttack = 0.0f;
    bool isAttacking = false;
    bool isCoroAttack = false;
    bool isPlayerOnSight = false;
    float health = 0.0f;
    bool isDead = false;
    bool isDeadTrigger = false;
    bool isCharging = false;
    float chargingSpeed = 0.0f;
    platform::Ref<platform::Collider> coll;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
    platform::Sequence NextAttack();
    platform::Sequence Charging();
    platform::Sequence NextCharging();
};

} // namespace fistfall
