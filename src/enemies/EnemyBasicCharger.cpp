#include "enemies/EnemyBasicCharger.h"

#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

namespace family = enemy_family;

void EnemyBasicCharger::onCreate() {
    family::create(*this);
}

void EnemyBasicCharger::onFrameTick() {
    family::sightTest(*this);
    family::chaseStep(*this);
    if (family::attackStart(*this)) {
        startSequence(Attacking());
    }
    family::deathHandling(*this, family::StunnedPose::Kept, [] { countKill(KillKind::OrdinaryLevel5); });
}

void EnemyBasicCharger::onTriggerEnter(const platform::Collision& collision) {
    using family::Hit;
    family::takeHits<Hit::Melee, Hit::Car, Hit::Pit, Hit::PistolBullet, Hit::ShotgunBullet>(*this, collision);
}

void EnemyBasicCharger::onContactBegin(const platform::Collision& collision) {
    family::carContact(*this, collision);
}

platform::Sequence EnemyBasicCharger::Attacking() {
    isCoroAttack = false;
    if (const std::string* trigger = family::weaponAttackTrigger(enemyType, params::BiteAttack)) {
        anim->setTrigger(*trigger);
    }
    co_await platform::seconds(attackDuration);
    family::release(*this);
    startSequence(NextAttack());
}

platform::Sequence EnemyBasicCharger::NextAttack() {
    return family::nextAttack(*this);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using E = EnemyBasicCharger;
const platform::BehaviourType<E> type{"EnemyBasicCharger",
                                      {
                                          state("anim", &E::anim),
                                          required(field("attack", &E::attack)),
                                          required(field("attackSpawner", &E::attackSpawner)),
                                          required(field("player", &E::player)),
                                          field("MoveSpeed", &E::MoveSpeed),
                                          field("enemyType", &E::enemyType),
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
                                      },
                                      {},
                                      {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
