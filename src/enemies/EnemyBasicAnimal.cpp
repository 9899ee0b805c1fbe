#include "enemies/EnemyBasicAnimal.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

namespace family = enemy_family;

void EnemyBasicAnimal::onCreate() {
    family::create(*this);
}

// No stun gate: every step runs in every tick.
void EnemyBasicAnimal::onFrameTick() {
    family::planePin(*this);
    family::sightTest(*this);
    if (isPlayerOnSight) {
        if (!isCharging) {
            family::chaseStep(*this);
        }
        // The rush keeps the facing the charge began with, and pauses while the player is out of sight.
        if (isCharging && !isDead) {
            family::walkForward(*this, MoveSpeed * chargingSpeed);
        }
    }
    if (family::attackStart(*this)) {
        if (enemyType == 0) {
            startSequence(Attacking());
        } else if (enemyType == 1) {
            startSequence(Charging());
        }
    }
    // The charge volume is left to the charge, which still ends on schedule.
    family::deathHandling(*this, family::StunnedPose::Kept, [this] {
        platform::Ref<platform::Collider>(weapon)->setEnabled(false);
        countKill(KillKind::OrdinaryLevel5);
    });
}

void EnemyBasicAnimal::onTriggerEnter(const platform::Collision& collision) {
    using family::Hit;
    family::takeHits<Hit::Melee, Hit::Car, Hit::Pit, Hit::PistolBullet, Hit::ShotgunBullet>(*this, collision);
}

void EnemyBasicAnimal::onContactBegin(const platform::Collision& collision) {
    family::carContact(*this, collision);
}

// The bite: no wind-up before the animation; the recovery counts from the window's end.
platform::Sequence EnemyBasicAnimal::Attacking() {
    isCoroAttack = false;
    anim->setTrigger(params::BiteAttack);
    co_await platform::seconds(attackDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
    startSequence(NextAttack());
}

platform::Sequence EnemyBasicAnimal::NextAttack() {
    return family::nextAttack(*this);
}

// The rush starts at once: the animal already runs during the wind-up.
platform::Sequence EnemyBasicAnimal::Charging() {
    isCoroAttack = false;
    anim->setBool(params::IsCharging, true);
    isCharging = true;
    family::faceHorizontally(transform(), player->transform().position() - transform().position());
    co_await platform::seconds(attackDuration);
    attack->setActive(true);
    co_await platform::seconds(chargingDuration);
    attack->setActive(false);
    anim->setBool(params::IsCharging, false);
    isCharging = false;
    startSequence(NextCharging());
}

platform::Sequence EnemyBasicAnimal::NextCharging() {
    return family::nextAttack(*this);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using E = EnemyBasicAnimal;
const platform::BehaviourType<E> type{"EnemyBasicAnimal",
                                      {
                                          state("anim", &E::anim),
                                          field("attack", &E::attack),
                                          required(field("weapon", &E::weapon)),
                                          field("weaponTriggeredDuration", &E::weaponTriggeredDuration),
                                          required(field("player", &E::player)),
                                          field("MoveSpeed", &E::MoveSpeed),
                                          field("enemyType", &E::enemyType),
                                          field("attackRadius", &E::attackRadius),
                                          field("MaxDist", &E::MaxDist),
                                          field("attackDuration", &E::attackDuration),
                                          field("chargingDuration", &E::chargingDuration),
                                          field("timeNextAttack", &E::timeNextAttack),
                                          state("isAttacking", &E::isAttacking),
                                          state("isCoroAttack", &E::isCoroAttack),
                                          state("isPlayerOnSight", &E::isPlayerOnSight),
                                          field("health", &E::health),
                                          state("isDead", &E::isDead),
                                          state("isDeadTrigger", &E::isDeadTrigger),
                                          state("isCharging", &E::isCharging),
                                          field("chargingSpeed", &E::chargingSpeed),
                                          state("coll", &E::coll),
                                      },
                                      {},
                                      {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
