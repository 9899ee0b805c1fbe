/*
 * Runs a melee enemy in two time scales: the tick moves it, looks for the player and may start a
 * strike, and the strike then plays out as a timed sequence over later ticks. The two meet in
 * isAttacking and isCoroAttack, which keep one start from launching a second sequence. Trigger and
 * contact callbacks pass touches to the inherited hit rules, and deathHandling closes each tick,
 * stunned or not.
 */
#include "enemies/EnemyBasic.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

void EnemyBasic::onCreate() {
    creationStep();
}

void EnemyBasic::onFrameTick() {
    // A stunned enemy only goes on dying.
    if (!isStunned) {
        // Pinned before the distance tests because they measure in three dimensions: 4 units away
        // in x and 3 off the plane would count as 5.
        planePin();
        edgeRetreat();
        sightTest();
        chaseStep();
        // More than a test: in range it sets isAttacking, so a second call in the same tick would
        // return false and lose the strike.
        if (attackStart()) {
            startSequence(Attacking());
        }
    }
    deathHandling(StunnedPose::Reset, [this] {
        // A death inside the strike window would otherwise leave the volume live until Attacking
        // reaches its last step.
        platform::Ref<platform::Collider>(weapon)->setEnabled(false);
        countKill(KillKind::OrdinaryLevel5);
    });
}

void EnemyBasic::onTriggerEnter(const platform::Collision& collision) {
    takeHits<Hit::Edge, Hit::DogSkill, Hit::Melee, Hit::Car, Hit::Pit, Hit::PistolBullet, Hit::ShotgunBullet>(
        collision);
}

void EnemyBasic::onTriggerStay(const platform::Collision& collision) {
    edgeStay(collision);
}

void EnemyBasic::onContactBegin(const platform::Collision& collision) {
    carContact(collision);
}

platform::Sequence EnemyBasic::Attacking() {
    isCoroAttack = false;
    co_await platform::seconds(attackCooldown);
    // Null skips only the animation: type 4 still waits and opens its weapon window.
    if (const std::string* trigger = enemy_family::weaponAttackTrigger(enemyType, params::Attack)) {
        anim->setTrigger(*trigger);
    }
    co_await platform::seconds(attackDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    // Started before the window's wait, so recovery overlaps the window. With a cooldown of 0.5,
    // an attackDuration of 0.3 and a window of 0.2, the volume is on from 0.8 to 1.0 seconds and
    // recovery begins at 0.8.
    startSequence(NextAttack());
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
}

namespace {
using platform::field;
using platform::required;
using E = EnemyBasic;
const platform::BehaviourType<E> type{"EnemyBasic",
                                      E::table({"anim",
                                                field("attack", &E::attack),
                                                required(field("weapon", &E::weapon)),
                                                field("attackSpawner", &E::attackSpawner),
                                                "player",
                                                field("enemyType", &E::enemyType),
                                                "MoveSpeed",
                                                "attackRadius",
                                                "MaxDist",
                                                "attackDuration",
                                                field("weaponTriggeredDuration", &E::weaponTriggeredDuration),
                                                "timeNextAttack",
                                                "isAttacking",
                                                "isCoroAttack",
                                                "isPlayerOnSight",
                                                "health",
                                                "isDead",
                                                "isDeadTrigger",
                                                "coll",
                                                "isOnEdge",
                                                "isStunned",
                                                field("attackCooldown", &E::attackCooldown)}),
                                      {},
                                      {platform::Part::Animator, platform::Part::Collider}};
} // namespace

} // namespace fistfall
