#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The ordinary melee enemy, the first member of the family whose shared steps
// live in enemies/EnemyFamily.h. It lives on the plane z = 0: sees the player within
// `MaxDist`, walks straight at them, strikes in a fixed rhythm within
// `attackRadius`, backs away from "EnemyEdge" volumes, is stunned by the dog's
// skill, and dies to punches, bullets, cars and pits, counted once.
// Moved by placement only; physics serves it for triggers and contacts.
class EnemyBasic : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::TemplateRef attack;
    platform::ObjectRef weapon;
    platform::Ref<platform::Transform> attackSpawner;
    platform::ObjectRef player;
    int enemyType = 0;
    float MoveSpeed = 0.0f;
    float attackRadius = 0.0f;
    float MaxDist = 0.0f;
    float attackDuration = 0.0f;
    float weaponTriggeredDuration = 0.0f;
    float timeNextAttack = 0.0f;
    bool isAttacking = false;
    bool isCoroAttack = false;
    bool isPlayerOnSight = false;
    float health = 0.0f;
    bool isDead = false;
    bool isDeadTrigger = false;
    platform::Ref<platform::Collider> coll;
    bool isOnEdge = false;
    bool isStunned = false;
    float attackCooldown = 0.0f;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onTriggerStay(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
    platform::Sequence NextAttack();
    platform::Sequence IsStunned();
    platform::Sequence MovingFromEdge();
};

} // namespace fistfall
