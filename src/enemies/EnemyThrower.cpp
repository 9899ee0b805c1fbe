#include "enemies/EnemyThrower.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

namespace family = enemy_family;

void EnemyThrower::onCreate() {
    family::create(*this);
    health = 3.0f;
}

void EnemyThrower::onFrameTick() {
    if (!isStunned) {
        family::edgeRetreat(*this);
        family::sightTest(*this);
        family::chaseStep(*this);
        if (family::attackStart(*this)) {
            startSequence(Attacking());
        }
    }
    family::deathHandling(*this, family::StunnedPose::Kept, [] { countKill(KillKind::Ordinary); });
}

void EnemyThrower::onTriggerEnter(const platform::Collision& collision) {
    using family::Hit;
    family::takeHits<Hit::DogSkill, Hit::Car, Hit::ShotgunBullet, Hit::Melee, Hit::PistolBullet>(*this,
                                                                                                 collision);
}

void EnemyThrower::onContactBegin(const platform::Collision& collision) {
    family::carContact(*this, collision);
}

// The animation starts the wind-up, so the rock leaves `attackDuration` into the throw.
platform::Sequence EnemyThrower::Attacking() {
    isCoroAttack = false;
    anim->setTrigger(params::Throw);
    co_await platform::seconds(attackDuration);
    family::release(*this);
    startSequence(NextAttack());
}

platform::Sequence EnemyThrower::NextAttack() {
    return family::nextAttack(*this);
}

platform::Sequence EnemyThrower::IsStunned() {
    return family::stun(*this);
}

platform::Sequence EnemyThrower::MovingFromEdge() {
    return family::movingFromEdge(*this);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using E = EnemyThrower;
const platform::BehaviourType<E> type{"EnemyThrower",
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
                                          state("isOnEdge", &E::isOnEdge),
                                          state("isStunned", &E::isStunned),
                                      },
                                      {},
                                      {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
