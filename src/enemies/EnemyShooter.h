#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A member of the enemy family that fires a bullet clone from its spawn point
// instead of striking. Not pinned to the plane; its death refills the player's
// pistol to 12 and is not counted for level 5. A shooter killed before the
// release fires its animation but no bullet.
class EnemyShooter : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::TemplateRef attack;
    platform::Ref<platform::Transform> attackSpawner;
    platform::ObjectRef player;
    float MoveSpeed = 0.0f;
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
    bool isStunned = false;
    bool isOnEdge = false;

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
