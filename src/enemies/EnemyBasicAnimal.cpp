/*
 * Drives an animal whose enemyType picks between a bite and a rush. The tick chooses the movement
 * and starts the attack; the sequences then time the volumes and report back through isCharging,
 * which switches the tick from chasing to rushing. Both attacks end in the same recovery, and
 * death closes the bite's weapon but leaves a running charge to finish.
 */
#include "enemies/EnemyBasicAnimal.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

void EnemyBasicAnimal::onCreate() {
    creationStep();
}

// No stun gate: every step runs in every tick.
void EnemyBasicAnimal::onFrameTick() {
    planePin();
    // Once the animal is dead this leaves isPlayerOnSight as it was, so the rush below needs its
    // own isDead check.
    sightTest();
    if (isPlayerOnSight) {
        if (!isCharging) {
            chaseStep();
        }
        // The rush keeps the facing the charge began with, and pauses while the player is out of sight.
        if (isCharging && !isDead) {
            // With MoveSpeed 2 and chargingSpeed 3 the rush covers 6 units a second, or 0.12 in a
            // tick of 0.02 seconds.
            enemy_family::walkForward(*this, MoveSpeed * chargingSpeed);
        }
    }
    // Tested for every type. For a type such as 2 no sequence follows, yet isAttacking is now set,
    // so later ticks get false here.
    if (attackStart()) {
        if (enemyType == 0) {
            startSequence(Attacking());
        } else if (enemyType == 1) {
            startSequence(Charging());
        }
    }
    // The charge volume is left to the charge, which still ends on schedule.
    deathHandling(StunnedPose::Kept, [this] {
        // Done for both types, so a charging animal needs a weapon reference too.
        platform::Ref<platform::Collider>(weapon)->setEnabled(false);
        countKill(KillKind::OrdinaryLevel5);
    });
}

void EnemyBasicAnimal::onTriggerEnter(const platform::Collision& collision) {
    takeHits<Hit::Melee, Hit::Car, Hit::Pit, Hit::PistolBullet, Hit::ShotgunBullet>(collision);
}

void EnemyBasicAnimal::onContactBegin(const platform::Collision& collision) {
    carContact(collision);
}

// The bite: no wind-up before the animation; the recovery counts from the window's end.
platform::Sequence EnemyBasicAnimal::Attacking() {
    // From here attackStart returns false until the flag is set again, even if isAttacking is
    // cleared first.
    isCoroAttack = false;
    anim->setTrigger(params::BiteAttack);
    co_await platform::seconds(attackDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    // With an attackDuration of 0.4 and a window of 0.2, the bite can hurt from 0.4 to 0.6
    // seconds, and recovery begins at 0.6.
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
    startSequence(NextAttack());
}

// The rush starts at once: the animal already runs during the wind-up.
platform::Sequence EnemyBasicAnimal::Charging() {
    isCoroAttack = false;
    anim->setBool(params::IsCharging, true);
    // Set before the first wait, so ticks during the wind-up already take the rush branch and
    // chaseStep cannot steer.
    isCharging = true;
    // The only aiming of the charge. A player straight overhead gives no horizontal direction, and
    // the animal rushes along its old facing.
    enemy_family::faceHorizontally(transform(), player->transform().position() - transform().position());
    co_await platform::seconds(attackDuration);
    attack->setActive(true);
    co_await platform::seconds(chargingDuration);
    // No wait separates these steps, so the volume, the animation flag and the rush end together.
    // An attackDuration of 1 and a chargingDuration of 2 give 3 seconds of running.
    attack->setActive(false);
    anim->setBool(params::IsCharging, false);
    isCharging = false;
    startSequence(NextCharging());
}

// The same recovery as after a bite.
platform::Sequence EnemyBasicAnimal::NextCharging() {
    // Hands back NextAttack's own sequence. This is a plain function, and a co_await added here
    // would make it a coroutine, in which a plain return does not compile.
    return NextAttack();
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using E = EnemyBasicAnimal;
const platform::BehaviourType<E> type{"EnemyBasicAnimal",
                                      E::table({"anim",
                                                field("attack", &E::attack),
                                                required(field("weapon", &E::weapon)),
                                                field("weaponTriggeredDuration", &E::weaponTriggeredDuration),
                                                "player",
                                                "MoveSpeed",
                                                field("enemyType", &E::enemyType),
                                                "attackRadius",
                                                "MaxDist",
                                                "attackDuration",
                                                field("chargingDuration", &E::chargingDuration),
                                                "timeNextAttack",
                                                "isAttacking",
                                                "isCoroAttack",
                                                "isPlayerOnSight",
                                                "health",
                                                "isDead",
                                                "isDeadTrigger",
                                                state("isCharging", &E::isCharging),
                                                field("chargingSpeed", &E::chargingSpeed),
                                                "coll"}),
                                      {},
                                      {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
