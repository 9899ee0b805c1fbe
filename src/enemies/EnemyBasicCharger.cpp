/*
 * Walks an enemy toward the player and, once in range, plays an animation and releases a clone
 * from a spawn point. The tick decides when to start, and Attacking does the timing. The clone is
 * the attack, so there is no weapon volume to open, close or clean up at death.
 */
#include "enemies/EnemyBasicCharger.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

void EnemyBasicCharger::onCreate() {
    creationStep();
}

void EnemyBasicCharger::onFrameTick() {
    sightTest();
    chaseStep();
    if (attackStart()) {
        startSequence(Attacking());
    }
    deathHandling(StunnedPose::Kept, [] { countKill(KillKind::OrdinaryLevel5); });
}

void EnemyBasicCharger::onTriggerEnter(const platform::Collision& collision) {
    takeHits<Hit::Melee, Hit::Car, Hit::Pit, Hit::PistolBullet, Hit::ShotgunBullet>(collision);
}

void EnemyBasicCharger::onContactBegin(const platform::Collision& collision) {
    carContact(collision);
}

platform::Sequence EnemyBasicCharger::Attacking() {
    isCoroAttack = false;
    // Type 0 bites and types 1 to 3 use the weapon animations. Any other type gets null and
    // releases its clone without an animation.
    if (const std::string* trigger = enemy_family::weaponAttackTrigger(enemyType, params::BiteAttack)) {
        anim->setTrigger(*trigger);
    }
    co_await platform::seconds(attackDuration);
    // Reached without a look at isDead, so death during the wait does not cancel the release.
    release(attack, attackSpawner);
    startSequence(NextAttack());
}

namespace {
using platform::field;
using platform::required;
using E = EnemyBasicCharger;
// Both attack references are required because each release uses them together.
const platform::BehaviourType<E> type{
    "EnemyBasicCharger",
    E::table({"anim", required(field("attack", &E::attack)),
              required(field("attackSpawner", &E::attackSpawner)), "player", "MoveSpeed",
              field("enemyType", &E::enemyType), "attackRadius", "MaxDist", "attackDuration",
              "timeNextAttack", "isAttacking", "isCoroAttack", "isPlayerOnSight", "health", "isDead",
              "isDeadTrigger", "coll"}),
    {},
    {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
