#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The level 4 boss. It walks at the player and strikes with one of three normal
// attacks; after a set number of them it turns to its special phase: a slowed
// wind-up that throws a spinning projectile, a dash across the arena to its
// border, a barrage of rocks and a walk back toward the middle. Every few normal
// attacks it is stunned, and a stunned boss takes three times the damage. Moved by
// placement; physics serves it for triggers only. Its death is reported once, to
// the level director's counter.
class BossLevel1 : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    int beforeStunned = 0;
    platform::ObjectRef weapon;
    float weaponTriggeredDuration = 0.0f;
    std::vector<platform::Ref<platform::Transform>> specialAttack2RockSpawners;
    platform::TemplateRef specialAttack2Rock;
    float stunDuration = 0.0f;
    platform::Ref<platform::Widget> healthbar;
    platform::Ref<platform::Transform> normalAttackSpawner;
    platform::Ref<platform::Transform> specialAttackSpawner;
    platform::Ref<platform::Transform> specialAttackSpawner2;
    platform::ObjectRef player;
    float MoveSpeed = 0.0f;
    float normalAttackRadius = 0.0f;
    float specialAttackRadius = 0.0f;
    float MaxDist = 0.0f;
    float normalAttackDuration = 0.0f;
    float specialAttackDuration = 0.0f;
    float specialAttackDuration2 = 0.0f;
    float timeNextNormalAttack = 0.0f;
    float timeNextSpecialAttack = 0.0f;
    float timeNextSpecialAttack2 = 0.0f;
    bool isAttacking = false;
    bool isCoroNormalAttack = false;
    bool isCoroSpecialAttack = false;
    bool isCoroSpecialAttack2 = false;
    bool isCoroStunned = false;
    float health = 0.0f;
    bool isDead = false;
    bool isDeadTrigger = false;
    platform::Ref<platform::Collider> coll;
    bool isSpecialAttack = false;
    int specialAttackType = 0;
    int normalAttackType = 0;
    int normalAttackCount = 0;
    int specialAttackCount = 0;
    int numberOfSpecialAttack = 0;
    bool isStunned = false;
    bool isSpecialAttacking2 = false;
    platform::TemplateRef normalAttack;
    platform::TemplateRef specialAttack1;
    platform::TemplateRef specialAttack2;
    platform::TemplateRef specialNormalAttack;
    bool isDashing = false;
    bool walkTowardsMiddle = false;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;

    platform::Sequence NormalAttacking();
    platform::Sequence NormalNextAttack();
    platform::Sequence SpecialAttacking1();
    platform::Sequence SpecialNextAttack1();
    platform::Sequence SpecialAttacking2();
    platform::Sequence SpecialNextAttack2();
    platform::Sequence Stunned();

  private:
    void ThrowRock();
};

} // namespace fistfall
