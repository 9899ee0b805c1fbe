#include "enemies/EnemyBasic.h"

#include <glm/geometric.hpp>

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/World.h"

namespace fistfall {

namespace {

// Turns to face along the horizontal part of `direction`; with none, the facing stays.
void faceHorizontally(platform::Transform& transform, platform::Vec3 direction) {
    direction.y = 0.0f;
    if (direction.x != 0.0f || direction.z != 0.0f) {
        transform.setRotation(platform::lookRotation(direction));
    }
}

// The attack animation of each enemy type; other types strike without one.
const std::string* attackTriggerFor(int enemyType) {
    switch (enemyType) {
    case 0:
        return &params::Attack;
    case 1:
        return &params::AttackSpear;
    case 2:
        return &params::AttackBat;
    case 3:
        return &params::AttackKnife;
    default:
        return nullptr;
    }
}

} // namespace

void EnemyBasic::onCreate() {
    coll = platform::Ref<platform::Collider>(&object());
    isPlayerOnSight = false;
    isAttacking = false;
    isCoroAttack = true;
    anim = platform::Ref<platform::Animator>(&object());
    anim->setFloat(params::MoveSpeed, 0.0f);
}

void EnemyBasic::onFrameTick() {
    // A stunned enemy only goes on dying.
    if (!isStunned) {
        // Plane pin.
        const platform::Vec3 pinned = transform().position();
        transform().setPosition(platform::Vec3(pinned.x, pinned.y, 0.0f));

        // Edge retreat: straight away from the player.
        if (isOnEdge) {
            faceHorizontally(transform(), transform().position() - player->transform().position());
            anim->setFloat(params::MoveSpeed, 1.0f);
            transform().translate(transform().forward() * MoveSpeed * time().deltaTime());
        }

        // Sight test. The loss half runs after the notice half, so a player at
        // exactly MaxDist ends up not seen.
        float d = glm::distance(transform().position(), player->transform().position());
        if (d <= MaxDist && !isDead && !isOnEdge) {
            isPlayerOnSight = true;
        }
        d = glm::distance(transform().position(), player->transform().position());
        if (d >= MaxDist && !isDead && !isOnEdge) {
            isPlayerOnSight = false;
            anim->setFloat(params::MoveSpeed, 0.0f);
        }

        // Chase step.
        if (isPlayerOnSight && !isAttacking && !isDead && !isOnEdge) {
            faceHorizontally(transform(), player->transform().position() - transform().position());
            anim->setFloat(params::MoveSpeed, 1.0f);
            transform().translate(transform().forward() * MoveSpeed * time().deltaTime());
        }

        // Attack start, after this tick's movement; sight and edges do not matter here.
        d = glm::distance(transform().position(), player->transform().position());
        if (d <= attackRadius && !isAttacking && !isDead) {
            isAttacking = true;
            anim->setFloat(params::MoveSpeed, 0.0f);
            if (isCoroAttack) {
                startSequence(Attacking());
            }
        }
    }

    // Death handling: the pose every tick, the rest once.
    if (isDead) {
        anim->setBool(params::IsStunned, false);
        anim->setBool(params::IsDying, true);
        if (!isDeadTrigger) {
            coll->setEnabled(!coll->enabled());
            platform::Ref<platform::Collider>(weapon)->setEnabled(false);
            countKill(KillKind::OrdinaryLevel5);
            isDeadTrigger = true;
        }
    }
}

void EnemyBasic::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::EnemyEdge) && !isOnEdge) {
        startSequence(MovingFromEdge());
    }
    if (collision.compareTag(tags::DogSkill) && !isStunned) {
        startSequence(IsStunned());
    }
    if (collision.compareTag(tags::PlayerAttack)) {
        health -= 1.0f;
        if (health <= 0.0f) {
            isDead = true;
        }
    }
    if (collision.compareTag(tags::Car)) {
        isDead = true;
    }
    if (collision.compareTag(tags::Pit)) {
        isDead = true;
    }
    if (collision.compareTag(tags::PlayerPistolBullet)) {
        health -= health;
        isDead = true;
    }
    if (collision.compareTag(tags::PlayerShotgunBullet)) {
        health -= health;
        isDead = true;
    }
}

void EnemyBasic::onTriggerStay(const platform::Collision& collision) {
    if (collision.compareTag(tags::EnemyEdge) && !isOnEdge) {
        startSequence(MovingFromEdge());
    }
}

// A car's solid body only wounds; its trigger volume kills.
void EnemyBasic::onContactBegin(const platform::Collision& collision) {
    if (collision.compareTag(tags::Car)) {
        health -= 2.0f;
        if (health <= 0.0f) {
            isDead = true;
        }
    }
}

platform::Sequence EnemyBasic::Attacking() {
    isCoroAttack = false;
    co_await platform::seconds(attackCooldown);
    if (const std::string* trigger = attackTriggerFor(enemyType)) {
        anim->setTrigger(*trigger);
    }
    co_await platform::seconds(attackDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    startSequence(NextAttack());
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
}

platform::Sequence EnemyBasic::NextAttack() {
    co_await platform::seconds(timeNextAttack);
    isAttacking = false;
    isCoroAttack = true;
}

platform::Sequence EnemyBasic::IsStunned() {
    isStunned = true;
    anim->setBool(params::IsStunned, true);
    co_await platform::seconds(5.0f);
    anim->setBool(params::IsStunned, false);
    isStunned = false;
}

// The collider goes off for the retreat, so the edge cannot restart it early;
// still inside the edge a second later, the enemy retreats again.
platform::Sequence EnemyBasic::MovingFromEdge() {
    isPlayerOnSight = false;
    isOnEdge = true;
    coll->setEnabled(!coll->enabled());
    co_await platform::seconds(1.0f);
    coll->setEnabled(true);
    isOnEdge = false;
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
