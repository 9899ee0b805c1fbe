#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The level 8 boss, a mount with a rider. On the ground it chases and strikes;
// at health 150, 100 and 30 it takes off and flies back and forth between the
// arena's borders until three thrown spears bring it down. It lives on the plane
// z = 0, held at its ground height while it stands. Its class-wide values tell the
// rider and the boss camera how the fight goes; its death is counted once.
class BossLevel2 : public platform::Behaviour {
  public:
    static int phase;
    static float health;
    static bool isFlying;

    platform::Ref<platform::Widget> healthbar;
    platform::Ref<platform::Animator> anim;
    platform::ObjectRef bossRider;
    platform::ObjectRef weapon;
    float weaponTriggeredDuration = 0.0f;
    platform::ObjectRef player;
    float MoveSpeed = 0.0f;
    int numOfHitWhenFlying = 0;
    float attackRadius = 0.0f;
    float MaxDist = 0.0f;
    float attackDuration = 0.0f;
    float chargingDuration = 0.0f;
    float timeNextAttack = 0.0f;
    bool isAttacking = false;
    bool isCoroAttack = false;
    bool isPlayerOnSight = false;
    bool isDead = false;
    bool isDeadTrigger = false;
    bool isCharging = false;
    float chargingSpeed = 0.0f;
    platform::Ref<platform::Collider> coll;
    platform::Ref<platform::RigidBody> rb;
    platform::ObjectRef dialogue1;
    bool isFirstDialogue = false;
    bool isLanding = false;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;

    platform::Sequence Flying();
    platform::Sequence Landing();
    platform::Sequence Attacking();
    platform::Sequence NextAttack();
};

} // namespace fistfall
