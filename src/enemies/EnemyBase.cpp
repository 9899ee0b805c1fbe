/*
 * Carries out the frame steps, hit rules and timed sequences that enemy classes call in an order
 * of their own. The steps talk to each other through flags: hits set isDead or start a sequence,
 * sequences raise a flag, wait and lower it again, and movement steps test the flags each time
 * they run. creationStep must come before the others, because it binds the animator and collider
 * they use. Plane pin, sight test and attack start are passed on to the enemy_family functions.
 */
#include "enemies/EnemyBase.h"

#include <stdexcept>

#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"

namespace fistfall {

namespace family = enemy_family;

namespace {

// The list is built on the first call, so a member's table can be made during static
// initialization, whatever the order of the source files.
const std::vector<platform::FieldInfo>& sharedFields() {
    using platform::field;
    using platform::required;
    using platform::state;
    using E = EnemyBase;
    static const std::vector<platform::FieldInfo> fields{
        state("anim", &E::anim),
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
    };
    return fields;
}

} // namespace

// Copies rows in the order given: a member's own field goes straight in, a name is looked up in
// sharedFields by exact spelling.
std::vector<platform::FieldInfo> EnemyBase::table(std::initializer_list<TableRow> rows) {
    std::vector<platform::FieldInfo> out;
    out.reserve(rows.size());
    for (const TableRow& row : rows) {
        if (const auto* own = std::get_if<platform::FieldInfo>(&row.row_)) {
            out.push_back(*own);
            continue;
        }
        const std::string& name = std::get<std::string>(row.row_);
        const auto& shared = sharedFields();
        const auto found = std::find_if(shared.begin(), shared.end(),
                                        [&](const platform::FieldInfo& f) { return f.name == name; });
        if (found == shared.end()) {
            throw std::logic_error("the enemy family shares no field '" + name + "'");
        }
        out.push_back(*found);
    }
    return out;
}

void EnemyBase::creationStep() {
    coll = platform::Ref<platform::Collider>(&object());
    isPlayerOnSight = false;
    isAttacking = false;
    isCoroAttack = true;
    anim = platform::Ref<platform::Animator>(&object());
    anim->setFloat(params::MoveSpeed, 0.0f);
}

void EnemyBase::planePin() {
    family::planePin(*this);
}

void EnemyBase::edgeRetreat() {
    if (isOnEdge) {
        // Own position minus the player's points away: with the enemy at x = 3 and the player at x
        // = 5 it gives -2, so it walks towards negative x. chaseStep subtracts the other way
        // round.
        family::faceHorizontally(transform(), transform().position() - player->transform().position());
        anim->setFloat(params::MoveSpeed, 1.0f);
        family::walkForward(*this, MoveSpeed);
    }
}

void EnemyBase::sightTest() {
    family::sightTest(*this);
}

// A stun is not tested here, so the caller has to skip this step while isStunned is set.
void EnemyBase::chaseStep() {
    if (isPlayerOnSight && !isAttacking && !isDead && !isOnEdge) {
        family::faceHorizontally(transform(), player->transform().position() - transform().position());
        anim->setFloat(params::MoveSpeed, 1.0f);
        family::walkForward(*this, MoveSpeed);
    }
}

bool EnemyBase::attackStart() {
    return family::attackStart(*this);
}

void EnemyBase::dyingPose(StunnedPose stunnedPose) {
    if (stunnedPose == StunnedPose::Reset) {
        anim->setBool(params::IsStunned, false);
    }
    anim->setBool(params::IsDying, true);
}

// Handles one kind of hit per call and does nothing unless the volume's tag matches. Death is only
// flagged here; deathHandling acts on it.
void EnemyBase::takeHit(Hit hit, const platform::Collision& c) {
    switch (hit) {
    case Hit::Edge:
        // isOnEdge keeps repeated contacts, such as those from edgeStay, from starting a second
        // retreat while one runs.
        if (c.compareTag(tags::EnemyEdge) && !isOnEdge) {
            startSequence(MovingFromEdge());
        }
        break;
    case Hit::DogSkill:
        if (c.compareTag(tags::DogSkill) && !isStunned) {
            startSequence(IsStunned());
        }
        break;
    case Hit::Melee:
        if (c.compareTag(tags::PlayerAttack)) {
            // With health 2, the first blow leaves 1 and the second leaves 0, which kills.
            health -= 1.0f;
            if (health <= 0.0f) {
                isDead = true;
            }
        }
        break;
    case Hit::Car:
        if (c.compareTag(tags::Car)) {
            isDead = true;
        }
        break;
    case Hit::Pit:
        if (c.compareTag(tags::Pit)) {
            isDead = true;
        }
        break;
    case Hit::PistolBullet:
        if (c.compareTag(tags::PlayerPistolBullet)) {
            // Leaves 0 whatever the finite health was.
            health -= health;
            isDead = true;
        }
        break;
    case Hit::ShotgunBullet:
        if (c.compareTag(tags::PlayerShotgunBullet)) {
            health -= health;
            isDead = true;
        }
        break;
    }
}

void EnemyBase::edgeStay(const platform::Collision& collision) {
    takeHit(Hit::Edge, collision);
}

// Health 3 survives one contact with 1 left and dies at the second; health 2 dies at the first.
void EnemyBase::carContact(const platform::Collision& c) {
    if (c.compareTag(tags::Car)) {
        health -= 2.0f;
        if (health <= 0.0f) {
            isDead = true;
        }
    }
}

void EnemyBase::release(const platform::TemplateRef& attack,
                        const platform::Ref<platform::Transform>& attackSpawner) {
    world().instantiate(attack, attackSpawner->position(), attackSpawner->rotation());
}

platform::Sequence EnemyBase::NextAttack() {
    co_await platform::seconds(timeNextAttack);
    // Clearing this lets chaseStep move the enemy again.
    isAttacking = false;
    isCoroAttack = true;
}

platform::Sequence EnemyBase::IsStunned() {
    isStunned = true;
    anim->setBool(params::IsStunned, true);
    co_await platform::seconds(5.0f);
    anim->setBool(params::IsStunned, false);
    isStunned = false;
}

platform::Sequence EnemyBase::MovingFromEdge() {
    // Sight has to be won anew before a chase can follow the retreat.
    isPlayerOnSight = false;
    isOnEdge = true;
    coll->setEnabled(!coll->enabled());
    co_await platform::seconds(1.0f);
    coll->setEnabled(true);
    isOnEdge = false;
}

} // namespace fistfall
