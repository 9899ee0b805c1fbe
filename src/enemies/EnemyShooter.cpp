#include "enemies/EnemyShooter.h"

#include "core/GameControl.h"
#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

namespace family = enemy_family;

void EnemyShooter::onCreate() {
    family::create(*this);
}

void EnemyShooter::onFrameTick() {
    if (!isStunned) {
        family::edgeRetreat(*this);
        family::sightTest(*this);
        family::chaseStep(*this);
        if (family::attackStart(*this)) {
            startSequence(Attacking());
        }
    }
    family::deathHandling(*this, family::StunnedPose::Kept, [] {
        countKill(KillKind::Ordinary);
        // The same refill an ammunition pickup gives: set, not added.
        GameControl::pistolAmmo = 12;
    });
}

void EnemyShooter::onTriggerEnter(const platform::Collision& collision) {
    using family::Hit;
    family::takeHits<Hit::Edge, Hit::DogSkill, Hit::Car, Hit::Pit, Hit::Melee, Hit::ShotgunBullet,
                     Hit::PistolBullet>(*this, collision);
}

void EnemyShooter::onTriggerStay(const platform::Collision& collision) {
    family::edgeStay(*this, collision);
}

void EnemyShooter::onContactBegin(const platform::Collision& collision) {
    family::carContact(*this, collision);
}

// The animation fires with the release; a shooter that died meanwhile releases nothing.
platform::Sequence EnemyShooter::Attacking() {
    isCoroAttack = false;
    co_await platform::seconds(attackDuration);
    anim->setTrigger(params::Shoot);
    if (!isDead) {
        family::release(*this);
    }
    startSequence(NextAttack());
}

platform::Sequence EnemyShooter::NextAttack() {
    return family::nextAttack(*this);
}

platform::Sequence EnemyShooter::IsStunned() {
    return family::stun(*this);
}

platform::Sequence EnemyShooter::MovingFromEdge() {
    return family::movingFromEdge(*this);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using E = EnemyShooter;
const platform::BehaviourType<E> type{"EnemyShooter",
                                      {
                                          state("anim", &E::anim),
                                          required(field("attack", &E::attack)),
                                          required(field("attackSpawner", &E::attackSpawner)),
                                          required(field("player", &E::player)),
                                          field("MoveSpeed", &E::MoveSpeed),
                                          field("attackRadius", &E::attackRadius),
                                          field("MaxDist", &E::MaxDist),
                                          field("attackDuration", &E::attackDuration),
                                          field("timeNextAttack", &E::timeNextAttack),
                                          state("isAttacking", &E::isAttacking),
                                          state("isCoroAttack", &E::isCoroAttack),
                                          state("isPlayerOnSight", &E::isPlayerOnSight),
                                          field("health", &E::health),
                                          state("isDead", &E::isDead),
                                          state("isDeadTrigger", &E::isDeadTrigger),
                                          state("coll", &E::coll),
                                          state("isStunned", &E::isStunned),
                                          state("isOnEdge", &E::isOnEdge),
                                      },
                                      {},
                                      {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
