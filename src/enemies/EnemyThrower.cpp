/*
 * Runs an enemy that closes in and throws a clone after a wind-up. Stun holds back movement and
 * new throws in the tick, but Attacking does not check it, so a throw already begun goes on to its
 * release and recovery.
 */
#include "enemies/EnemyThrower.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"

namespace fistfall {

void EnemyThrower::onCreate() {
    creationStep();
    // Written after creationStep so that this value is the one that stands when creation ends.
    health = 3.0f;
}

void EnemyThrower::onFrameTick() {
    if (!isStunned) {
        edgeRetreat();
        sightTest();
        chaseStep();
        if (attackStart()) {
            startSequence(Attacking());
        }
    }
    deathHandling(StunnedPose::Kept, [] { countKill(KillKind::Ordinary); });
}

void EnemyThrower::onTriggerEnter(const platform::Collision& collision) {
    // Pits and edges are left out of the list, so their volumes are not among the hits handled
    // here.
    takeHits<Hit::DogSkill, Hit::Car, Hit::ShotgunBullet, Hit::Melee, Hit::PistolBullet>(collision);
}

void EnemyThrower::onContactBegin(const platform::Collision& collision) {
    carContact(collision);
}

// The animation starts the wind-up, so the rock leaves `attackDuration` into the throw.
platform::Sequence EnemyThrower::Attacking() {
    isCoroAttack = false;
    anim->setTrigger(params::Throw);
    co_await platform::seconds(attackDuration);
    // With an attackDuration of 0.6 the rock leaves 0.6 seconds after the trigger, and recovery
    // starts right behind it.
    release(attack, attackSpawner);
    startSequence(NextAttack());
}

namespace {
using platform::field;
using platform::required;
using E = EnemyThrower;
const platform::BehaviourType<E> type{
    "EnemyThrower",
    E::table({"anim", required(field("attack", &E::attack)),
              required(field("attackSpawner", &E::attackSpawner)), "player", "MoveSpeed", "attackRadius",
              "MaxDist", "attackDuration", "timeNextAttack", "isAttacking", "isCoroAttack", "isPlayerOnSight",
              "health", "isDead", "isDeadTrigger", "coll", "isOnEdge", "isStunned"}),
    {},
    {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
