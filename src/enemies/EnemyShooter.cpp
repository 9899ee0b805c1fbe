/*
 * Runs an enemy that approaches, waits and then fires a clone. The tick handles movement and the
 * start of an attack unless the shooter is stunned, while Attacking carries the shot across later
 * ticks and checks for death at the moment of release. Death also changes the player's ammunition.
 */
#include "enemies/EnemyShooter.h"

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/Vocabulary.h"

namespace fistfall {

void EnemyShooter::onCreate() {
    creationStep();
}

void EnemyShooter::onFrameTick() {
    if (!isStunned) {
        edgeRetreat();
        sightTest();
        chaseStep();
        if (attackStart()) {
            startSequence(Attacking());
        }
    }
    // A player holding 3 rounds ends with 12, not 15.
    deathHandling(StunnedPose::Kept, [] {
        countKill(KillKind::Ordinary);
        // The same refill an ammunition pickup gives: set, not added.
        GameControl::pistolAmmo = 12;
    });
}

void EnemyShooter::onTriggerEnter(const platform::Collision& collision) {
    // Hit::Edge works together with edgeStay and edgeRetreat; a change to the retreat has to
    // consider all three.
    takeHits<Hit::Edge, Hit::DogSkill, Hit::Car, Hit::Pit, Hit::Melee, Hit::ShotgunBullet, Hit::PistolBullet>(
        collision);
}

void EnemyShooter::onTriggerStay(const platform::Collision& collision) {
    edgeStay(collision);
}

void EnemyShooter::onContactBegin(const platform::Collision& collision) {
    carContact(collision);
}

// The animation fires with the release; a shooter that died meanwhile releases nothing.
platform::Sequence EnemyShooter::Attacking() {
    isCoroAttack = false;
    // The wait comes before the animation, so attackDuration is the delay between coming into
    // range and the visible shot.
    co_await platform::seconds(attackDuration);
    anim->setTrigger(params::Shoot);
    if (!isDead) {
        release(attack, attackSpawner);
    }
    // Runs even after a withheld shot. A dead shooter still cannot start another, since
    // attackStart refuses while isDead is set.
    startSequence(NextAttack());
}

namespace {
using platform::field;
using platform::required;
using E = EnemyShooter;
const platform::BehaviourType<E> type{
    "EnemyShooter",
    E::table({"anim", required(field("attack", &E::attack)),
              required(field("attackSpawner", &E::attackSpawner)), "player", "MoveSpeed", "attackRadius",
              "MaxDist", "attackDuration", "timeNextAttack", "isAttacking", "isCoroAttack", "isPlayerOnSight",
              "health", "isDead", "isDeadTrigger", "coll", "isStunned", "isOnEdge"}),
    {},
    {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
