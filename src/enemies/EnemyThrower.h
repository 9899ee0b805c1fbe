#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A member of the enemy family that lobs a rock clone at the player. Starts
// with 3 health whatever was authored, is not pinned to the plane, ignores pits
// and edges, and releases its rock even if it died during the throw. Its death
// is not counted for level 5.
class EnemyThrower : public platform::Behaviour {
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
    bool isOnEdge = false;
    bool isStunned = false;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Attacking();
    platform::Sequence NextAttack();
    platform::Sequence IsStunned();
    // Carried like the shooter's, but nothing starts it.
    platform::Sequence MovingFromEdge();
};

} // namespace fistfall
