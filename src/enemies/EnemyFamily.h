#pragma once
// The movement and sight rules that the enemy family (enemies/EnemyBase.h) shares
// with the bosses, which are not members but walk, see and start attacks alike.
// The rules read the fields by the names the family shares (`player`, `MaxDist`,
// `isDead`, ...). A type without an `isOnEdge` flag has no edge retreat, so its
// sight test ignores edges.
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

// The enemy lives on z = 0: back onto it, keeping x and y.
inline void planePin(platform::Behaviour& self) {
    const platform::Vec3 at = self.transform().position();
    self.transform().setPosition(platform::Vec3(at.x, at.y, 0.0f));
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

} // namespace fistfall::enemy_family
