#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A member of the enemy family whose attack releases a charge clone from its
// spawn point `attackDuration` seconds after the animation chosen by
// `enemyType` starts, even if it died meanwhile. No stun, no edge retreat, no
// plane pin.
class EnemyBasicCharger : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::TemplateRef attack;
    platform::Ref<platform::Transform> attackSpawner;
    platform::ObjectRef player;
    float MoveSpeed = 0.0f;
    int enemyType = 0;
    float attackRadius = 0.0f;
    float MaxDist = 0.0f;
    float attackDuration = 0.0f;
    float timeNextAttack = 0.0f;
    bool isAttacking = false;
    bool isCoroAttack = false;
    bool isPlayerOnSight = false;
    float health = 0.0f;
    bool isDead = false;
    bool isDeadTrigger = false;
    platform::Ref<platform::Collider> coll;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
    platform::Sequence NextAttack();
};

} // namespace fistfall
