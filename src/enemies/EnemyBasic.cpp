#include "enemies/EnemyBasic.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

namespace family = enemy_family;

void EnemyBasic::onCreate() {
    family::create(*this);
}

void EnemyBasic::onFrameTick() {
    // A stunned enemy only goes on dying.
    if (!isStunned) {
        family::planePin(*this);
        family::edgeRetreat(*this);
        family::sightTest(*this);
        family::chaseStep(*this);
        if (family::attackStart(*this)) {
            startSequence(Attacking());
        }
    }
    family::deathHandling(*this, family::StunnedPose::Reset, [this] {
        platform::Ref<platform::Collider>(weapon)->setEnabled(false);
        countKill(KillKind::OrdinaryLevel5);
    });
}

void EnemyBasic::onTriggerEnter(const platform::Collision& collision) {
    using family::Hit;
    family::takeHits<Hit::Edge, Hit::DogSkill, Hit::Melee, Hit::Car, Hit::Pit, Hit::PistolBullet,
                     Hit::ShotgunBullet>(*this, collision);
}

void EnemyBasic::onTriggerStay(const platform::Collision& collision) {
    family::edgeStay(*this, collision);
}

void EnemyBasic::onContactBegin(const platform::Collision& collision) {
    family::carContact(*this, collision);
}

platform::Sequence EnemyBasic::Attacking() {
    isCoroAttack = false;
    co_await platform::seconds(attackCooldown);
    if (const std::string* trigger = family::weaponAttackTrigger(enemyType, params::Attack)) {
        anim->setTrigger(*trigger);
    }
    co_await platform::seconds(attackDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    startSequence(NextAttack());
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
}

platform::Sequence EnemyBasic::NextAttack() {
    return family::nextAttack(*this);
}

platform::Sequence EnemyBasic::IsStunned() {
    return family::stun(*this);
}

platform::Sequence EnemyBasic::MovingFromEdge() {
    return family::movingFromEdge(*this);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using E = EnemyBasic;
const platform::BehaviourType<E> type{"EnemyBasic",
                                      {
                                          state("anim", &E::anim),
                                          field("attack", &E::attack),
                                          required(field("weapon", &E::weapon)),
                                          field("attackSpawner", &E::attackSpawner),
                                          required(field("player", &E::player)),
                                          field("enemyType", &E::enemyType),
                                          field("MoveSpeed", &E::MoveSpeed),
                                          field("attackRadius", &E::attackRadius),
                                          field("MaxDist", &E::MaxDist),
                                          field("attackDuration", &E::attackDuration),
                                          field("weaponTriggeredDuration", &E::weaponTriggeredDuration),
                                          field("timeNextAttack", &E::timeNextAttack),
                                          state("isAttacking", &E::isAttacking),
                                          state("isCoroAttack", &E::isCoroAttack),
                                          state("isPlayerOnSight", &E::isPlayerOnSight),
                                          field("health", &E::health),
                                          state("isDead", &E::isDead),
                                          state("isDeadTrigger", &E::isDeadTrigger),
                                          state("coll", &E::coll),
                                          state("isOnEdge", &E::isOnEdge),
                                          state("isStunned", &E::isStunned),
                                          field("attackCooldown", &E::attackCooldown),
                                      },
                                      {},
                                      {platform::Part::Animator, platform::Part::Collider}};
} // namespace

} // namespace fistfall
