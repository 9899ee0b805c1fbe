#pragma once
// The skeleton every ordinary enemy is built on: the creation step, the plane
// pin, the edge retreat, the two-half sight test, the chase step, the attack
// start, the death handling, the hit rules and the shared timed sequences.
// Each member keeps its own fields (in its own order) and calls these steps in
// its own frame tick; the steps read the fields by the names the family shares
// (`player`, `MaxDist`, `isDead`, ...). A member without an `isOnEdge` flag
// has no edge retreat, so its sight and chase tests ignore edges.
#include <string>

#include <glm/geometric.hpp>

#include "core/Vocabulary.h"
#include "platform/Behaviour.h"
#include "platform/Sequence.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace fistfall::enemy_family {

// Turns to face along the horizontal part of `direction`; with none, the facing stays.
void faceHorizontally(platform::Transform& transform, platform::Vec3 direction);
// Moves along the own facing by `speed` x this frame's time.
void walkForward(platform::Behaviour& self, float speed);
// The attack animation by weapon type: `typeZero`, then "AttackSpear", "AttackBat",
// "AttackKnife"; other types strike without one (null).
const std::string* weaponAttackTrigger(int enemyType, const std::string& typeZero);

template <class E> constexpr bool hasEdgeRetreat = requires(E& e) {
    e.isOnEdge;
};

template <class E> bool onEdge(const E& e) {
    if constexpr (hasEdgeRetreat<E>) {
        return e.isOnEdge;
    } else {
        return false;
    }
}

template <class E> float distanceToPlayer(const E& e) {
    return glm::distance(e.transform().position(), e.player->transform().position());
}

// The creation step: own collider, fresh flags, own animator standing still.
template <class E> void create(E& e) {
    e.coll = platform::Ref<platform::Collider>(&e.object());
    e.isPlayerOnSight = false;
    e.isAttacking = false;
    e.isCoroAttack = true;
    e.anim = platform::Ref<platform::Animator>(&e.object());
    e.anim->setFloat(params::MoveSpeed, 0.0f);
}

// The enemy lives on z = 0: back onto it, keeping x and y.
inline void planePin(platform::Behaviour& self) {
    const platform::Vec3 at = self.transform().position();
    self.transform().setPosition(platform::Vec3(at.x, at.y, 0.0f));
}

// During the retreat: straight away from the player (height ignored), walking.
template <class E> void edgeRetreat(E& e) {
    if (e.isOnEdge) {
        faceHorizontally(e.transform(), e.transform().position() - e.player->transform().position());
        e.anim->setFloat(params::MoveSpeed, 1.0f);
        walkForward(e, e.MoveSpeed);
    }
}

// The loss half runs after the notice half, so a player at exactly MaxDist ends up not seen.
template <class E> void sightTest(E& e) {
    float d = distanceToPlayer(e);
    if (d <= e.MaxDist && !e.isDead && !onEdge(e)) {
        e.isPlayerOnSight = true;
    }
    d = distanceToPlayer(e);
    if (d >= e.MaxDist && !e.isDead && !onEdge(e)) {
        e.isPlayerOnSight = false;
        e.anim->setFloat(params::MoveSpeed, 0.0f);
    }
}

template <class E> void chaseStep(E& e) {
    if (e.isPlayerOnSight && !e.isAttacking && !e.isDead && !onEdge(e)) {
        faceHorizontally(e.transform(), e.player->transform().position() - e.transform().position());
        e.anim->setFloat(params::MoveSpeed, 1.0f);
        walkForward(e, e.MoveSpeed);
    }
}

// Measured after this tick's movement; sight and edges do not matter here.
// True when the member should start its attack sequence now.
template <class E> bool attackStart(E& e) {
    const float d = distanceToPlayer(e);
    if (d <= e.attackRadius && !e.isAttacking && !e.isDead) {
        e.isAttacking = true;
        e.anim->setFloat(params::MoveSpeed, 0.0f);
        return e.isCoroAttack;
    }
    return false;
}

enum class StunnedPose { Reset, Kept };

// The dying pose in every tick while dead; once: the body stops taking hits,
// then `once` (the member's own details: its weapon, its counters), then the guard.
template <class E, class Once> void deathHandling(E& e, StunnedPose stunnedPose, Once&& once) {
    if (!e.isDead) {
        return;
    }
    if (stunnedPose == StunnedPose::Reset) {
        e.anim->setBool(params::IsStunned, false);
    }
    e.anim->setBool(params::IsDying, true);
    if (!e.isDeadTrigger) {
        e.coll->setEnabled(!e.coll->enabled());
        once();
        e.isDeadTrigger = true;
    }
}

// What a volume entering the enemy can do, by its tag.
enum class Hit { Edge, DogSkill, Melee, Car, Pit, PistolBullet, ShotgunBullet };

template <Hit H, class E> void takeHit(E& e, const platform::Collision& c) {
    if constexpr (H == Hit::Edge) {
        if (c.compareTag(tags::EnemyEdge) && !e.isOnEdge) {
            e.startSequence(e.MovingFromEdge());
        }
    } else if constexpr (H == Hit::DogSkill) {
        if (c.compareTag(tags::DogSkill) && !e.isStunned) {
            e.startSequence(e.IsStunned());
        }
    } else if constexpr (H == Hit::Melee) {
        if (c.compareTag(tags::PlayerAttack)) {
            e.health -= 1.0f;
            if (e.health <= 0.0f) {
                e.isDead = true;
            }
        }
    } else if constexpr (H == Hit::Car) {
        if (c.compareTag(tags::Car)) {
            e.isDead = true;
        }
    } else if constexpr (H == Hit::Pit) {
        if (c.compareTag(tags::Pit)) {
            e.isDead = true;
        }
    } else if constexpr (H == Hit::PistolBullet) {
        if (c.compareTag(tags::PlayerPistolBullet)) {
            e.health -= e.health;
            e.isDead = true;
        }
    } else if constexpr (H == Hit::ShotgunBullet) {
        if (c.compareTag(tags::PlayerShotgunBullet)) {
            e.health -= e.health;
            e.isDead = true;
        }
    }
}

// Every test runs, in the member's order, on the same entering volume.
template <Hit... Order, class E> void takeHits(E& e, const platform::Collision& c) {
    (takeHit<Order>(e, c), ...);
}

// Still inside an edge once the retreat is over: retreat again.
template <class E> void edgeStay(E& e, const platform::Collision& c) {
    takeHit<Hit::Edge>(e, c);
}

// A car's solid body only wounds; its trigger volume kills.
template <class E> void carContact(E& e, const platform::Collision& c) {
    if (c.compareTag(tags::Car)) {
        e.health -= 2.0f;
        if (e.health <= 0.0f) {
            e.isDead = true;
        }
    }
}

// The recovery after an attack: then the enemy may move and attack again.
template <class E> platform::Sequence nextAttack(E& e) {
    co_await platform::seconds(e.timeNextAttack);
    e.isAttacking = false;
    e.isCoroAttack = true;
}

// The dog's skill: five seconds in which the frame tick does nothing but the dying.
template <class E> platform::Sequence stun(E& e) {
    e.isStunned = true;
    e.anim->setBool(params::IsStunned, true);
    co_await platform::seconds(5.0f);
    e.anim->setBool(params::IsStunned, false);
    e.isStunned = false;
}

// The collider goes off for the retreat, so the edge cannot restart it early;
// still inside the edge a second later, the enemy retreats again.
template <class E> platform::Sequence movingFromEdge(E& e) {
    e.isPlayerOnSight = false;
    e.isOnEdge = true;
    e.coll->setEnabled(!e.coll->enabled());
    co_await platform::seconds(1.0f);
    e.coll->setEnabled(true);
    e.isOnEdge = false;
}

// Places a clone of `attack` at the spawn point, with its rotation.
template <class E> void release(E& e) {
    e.world().instantiate(e.attack, e.attackSpawner->position(), e.attackSpawner->rotation());
}

} // namespace fistfall::enemy_family
