/*
 * Runs a boss fight on flags that the frame tick reads and timed sequences change. onFrameTick
 * moves the boss and starts an attack when the player is in range; the attack sequence then starts
 * a follow-up that waits and clears the flags, so the tick can choose again. The special phase
 * passes through a dash, and there onTriggerEnter starts the next sequence when the border is
 * touched. Damage also arrives in onTriggerEnter, while the death is counted in the tick. An
 * isCoro flag is true while its sequence may start, except isCoroStunned, which is true while the
 * stun runs.
 */
#include "bosses/BossLevel1.h"

#include <glm/geometric.hpp>

#include "bosses/BossLevelScript.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"
#include "platform/Random.h"
#include "platform/World.h"

namespace fistfall {

namespace family = enemy_family;

namespace {
// Wind-ups play slowed, the dash sped up; each ends back at normal pace.
constexpr float kNormalWindUpPace = 0.5f;
constexpr float kSpecialWindUpPace = 0.2f;
constexpr float kSpecialWindUp2Pace = 0.4f;
constexpr float kDashPace = 3.0f;
constexpr float kNormalPace = 1.0f;

constexpr float kDashSpeedFactor = 4.0f;
constexpr float kWalkBackSpeedFactor = 1.5f;

// Damage by what landed, and by how much more a stunned boss takes.
constexpr float kMeleeDamage = 0.5f;
constexpr float kPistolDamage = 2.0f;
constexpr float kShotgunDamage = 5.0f;
constexpr float kStunnedDamageFactor = 3.0f;

const std::string& normalAttackTrigger(int type) {
    switch (type) {
    case 0:
        return params::NormalAttack1;
    case 1:
        return params::NormalAttack2;
    default:
        return params::NormalAttack3;
    }
}

// Heading h about the vertical becomes -h.
void invertRotation(platform::Transform& transform) {
    // Inverting twice gives back the first rotation, and the dash relies on that. A heading of 90
    // degrees becomes -90, a half turn, while a heading of 0 would not change.
    transform.setRotation(glm::inverse(transform.rotation()));
}
} // namespace

// normalAttackCount is not set here and must start at 1 or more: the tick raises isAttacking
// before it looks at the count, and only the attack sequences lower it again.
void BossLevel1::onCreate() {
    isSpecialAttacking2 = false;
    beforeStunned = 4;
    health = 100.0f;
    coll = platform::Ref<platform::Collider>(&object());
    isDashing = false;
    isSpecialAttack = false;
    specialAttackType = 1;
    isAttacking = false;
    isCoroNormalAttack = true;
    isCoroSpecialAttack = true;
    isCoroSpecialAttack2 = true;
    anim = platform::Ref<platform::Animator>(&object());
    anim->setBool(params::IsCombat, true);
    anim->setFloat(params::CombatMoveSpeed, 1.0f);
}

void BossLevel1::onFrameTick() {
    healthbar->setValue(health);
    // The stun test comes before the counter test, so the sequence starts one tick after isStunned
    // is raised. isCoroStunned keeps later ticks from starting a second one.
    if (isStunned && !isCoroStunned) {
        startSequence(Stunned());
    }
    if (beforeStunned <= 0) {
        isStunned = true;
    }
    // A stunned boss neither walks nor starts attacks; its sequences go on.
    if (!isStunned) {
        // SpecialNextAttack2 raises this for the walk back from the border. isSpecialAttacking2 is
        // still true then, which keeps the chase below from turning the boss or adding its own
        // step.
        if (walkTowardsMiddle) {
            anim->setFloat(params::CombatMoveSpeed, 1.0f);
            family::walkForward(*this, kWalkBackSpeedFactor * MoveSpeed);
        }
        if (!isAttacking && !isDead && !isDashing && !isSpecialAttacking2) {
            family::faceHorizontally(transform(), player->transform().position() - transform().position());
            anim->setFloat(params::CombatMoveSpeed, 1.0f);
            family::walkForward(*this, MoveSpeed);
        }
        if (!isAttacking && !isDead && isDashing) {
            anim->setFloat(params::CombatMoveSpeed, 1.0f);
            anim->speed = kDashPace;
            family::walkForward(*this, kDashSpeedFactor * MoveSpeed);
        }
        const float d = glm::distance(transform().position(), player->transform().position());
        if (d <= normalAttackRadius && !isAttacking && !isDead && !isSpecialAttack && !isDashing &&
            !isSpecialAttacking2) {
            isAttacking = true;
            anim->setFloat(params::CombatMoveSpeed, 0.0f);
            if (isCoroNormalAttack && normalAttackCount >= 1) {
                startSequence(NormalAttacking());
            }
        }
        if (d <= specialAttackRadius && isSpecialAttack && !isAttacking && !isDead && !isDashing &&
            !isSpecialAttacking2) {
            isAttacking = true;
            anim->setFloat(params::CombatMoveSpeed, 0.0f);
            if (isCoroSpecialAttack && specialAttackCount >= 1) {
                startSequence(SpecialAttacking1());
            }
        }
    }
    // Placed outside the stun test, so a boss killed while stunned is counted too. isDeadTrigger
    // lets this run once; a second pass would count another kill and flip the collider back.
    if (isDead && !isDeadTrigger) {
        ++BossLevel1Script::boss1KillCount;
        coll->setEnabled(!coll->enabled());
        isDeadTrigger = true;
    }
}

void BossLevel1::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::BossBorder) && isDashing) {
        // Raised here and kept through the rocks and the walk back, so the chase and both attack
        // starts stay shut. With isDashing down, touching another border does nothing here.
        isSpecialAttacking2 = true;
        isDashing = false;
        anim->setFloat(params::CombatMoveSpeed, 0.0f);
        anim->speed = kNormalPace;
        // Undoes the mirror the dash began with.
        invertRotation(transform());
        if (isCoroSpecialAttack2) {
            startSequence(SpecialAttacking2());
        }
    }
    // A shotgun bullet takes 5 from a standing boss and 15 from a stunned one, a melee hit 0.5 or
    // 1.5.
    const float factor = isStunned ? kStunnedDamageFactor : 1.0f;
    auto damage = [this](float amount) {
        health -= amount;
        if (health <= 0.0f) {
            isDead = true;
        }
    };
    if (collision.compareTag(tags::PlayerAttack)) {
        damage(kMeleeDamage * factor);
    }
    if (collision.compareTag(tags::PlayerPistolBullet)) {
        damage(kPistolDamage * factor);
    }
    if (collision.compareTag(tags::PlayerShotgunBullet)) {
        damage(kShotgunDamage * factor);
    }
}

// The fourth strike since creation brings beforeStunned from 4 to 0, so the stun can begin while
// that strike is still running. Nothing here checks for it, and the strike goes on to its end.
platform::Sequence BossLevel1::NormalAttacking() {
    isCoroNormalAttack = false;
    --normalAttackCount;
    --beforeStunned;
    normalAttackType = world().random().range(0, 3);
    anim->speed = kNormalWindUpPace;
    anim->setTrigger(normalAttackTrigger(normalAttackType));
    co_await platform::seconds(normalAttackDuration);
    anim->speed = kNormalPace;
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    // Started while the weapon is still live, so timeNextNormalAttack runs side by side with
    // weaponTriggeredDuration, not after it.
    startSequence(NormalNextAttack());
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
}

platform::Sequence BossLevel1::NormalNextAttack() {
    co_await platform::seconds(timeNextNormalAttack);
    // The last strike of the round opens the special phase. The flag goes up before isAttacking
    // falls, with no wait between, so the tick does not find the boss free with neither kind of
    // attack due.
    if (normalAttackCount == 0) {
        isSpecialAttack = true;
    }
    // One special cycle above half health, two at or below it.
    if (health <= 100.0f) {
        specialAttackCount = 1;
    }
    // Must come after the test above, which is also true here: health 50 sets 1 and then 2. Health
    // starts at 100 and only falls, so the special phase finds a count of at least 1.
    if (health <= 50.0f) {
        specialAttackCount = 2;
    }
    isAttacking = false;
    isCoroNormalAttack = true;
}

// The count falls at the start but is read at the end of the cycle, in SpecialNextAttack2: 2 gives
// a second throw, dash and barrage before the normal attacks return. isAttacking stays true
// through the wind-up and the wait after it, so the boss stands still.
platform::Sequence BossLevel1::SpecialAttacking1() {
    isCoroSpecialAttack = false;
    --specialAttackCount;
    anim->speed = kSpecialWindUpPace;
    anim->setTrigger(params::SpecialAttack1);
    co_await platform::seconds(specialAttackDuration);
    anim->speed = kNormalPace;
    world().instantiate(specialNormalAttack, normalAttackSpawner->position(),
                        normalAttackSpawner->rotation());
    world().instantiate(specialAttack1, specialAttackSpawner->position(), specialAttackSpawner->rotation());
    startSequence(SpecialNextAttack1());
}

platform::Sequence BossLevel1::SpecialNextAttack1() {
    co_await platform::seconds(timeNextSpecialAttack);
    // Facing along the arena, the mirror is a half turn: the dash runs away from the player.
    invertRotation(transform());
    isDashing = true;
    // A trigger passes through solid objects and hears the border.
    coll->setTrigger(true);
    isAttacking = false;
    isCoroSpecialAttack = true;
}

void BossLevel1::ThrowRock() {
    anim->setTrigger(params::SpecialAttack1);
    // Two spawn points are the least an arena authors; with fewer the rock stays unthrown.
    if (specialAttack2RockSpawners.size() < 2) {
        return;
    }
    platform::Random& random = world().random();
    // Place and facing are drawn apart, so a rock may start at one spawner with the rotation of
    // the other. Only the first two entries are used, however many are given.
    const int at = random.range(0, 2);
    const int facing = random.range(0, 2);
    world().instantiate(specialAttack2Rock, specialAttack2RockSpawners[at]->position(),
                        specialAttack2RockSpawners[facing]->rotation());
}

platform::Sequence BossLevel1::SpecialAttacking2() {
    anim->setFloat(params::CombatMoveSpeed, 0.0f);
    isCoroSpecialAttack2 = false;
    anim->setTrigger(params::SpecialAttack1);
    anim->speed = kSpecialWindUp2Pace;
    co_await platform::seconds(specialAttackDuration2);
    anim->speed = kNormalPace;
    world().instantiate(specialAttack2, specialAttackSpawner2->position(), specialAttackSpawner2->rotation());
    // Counted from the moment specialAttack2 is spawned, the rocks come at 1.5, 4 and 6.5 seconds.
    // The walk back follows the third rock without a pause.
    co_await platform::seconds(1.5f);
    ThrowRock();
    co_await platform::seconds(2.5f);
    ThrowRock();
    co_await platform::seconds(2.5f);
    ThrowRock();
    startSequence(SpecialNextAttack2());
}

platform::Sequence BossLevel1::SpecialNextAttack2() {
    walkTowardsMiddle = true;
    co_await platform::seconds(timeNextSpecialAttack2);
    // The body has been a trigger since the dash and turns solid again only after the walk back
    // from the border.
    coll->setTrigger(false);
    walkTowardsMiddle = false;
    // With the count at 1, isSpecialAttack stays up and another cycle starts once the player is
    // within specialAttackRadius; at 0 the boss returns to a round of two normal attacks.
    if (specialAttackCount == 0) {
        isSpecialAttack = false;
        normalAttackCount = 2;
    }
    isSpecialAttacking2 = false;
    isDashing = false;
    isAttacking = false;
    isCoroSpecialAttack2 = true;
}

platform::Sequence BossLevel1::Stunned() {
    isCoroStunned = true;
    anim->setBool(params::IsStunned, true);
    co_await platform::seconds(stunDuration);
    // Refilled before isStunned falls: at 0 or less the tick would raise isStunned again. Later
    // stuns therefore come after two normal attacks, not four.
    beforeStunned = 2;
    isStunned = false;
    anim->setBool(params::IsStunned, false);
    isCoroStunned = false;
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using B = BossLevel1;
const platform::BehaviourType<B> type{
    "BossLevel1",
    {
        state("anim", &B::anim),
        field("beforeStunned", &B::beforeStunned),
        required(field("weapon", &B::weapon)),
        field("weaponTriggeredDuration", &B::weaponTriggeredDuration),
        required(field("specialAttack2RockSpawners", &B::specialAttack2RockSpawners)),
        required(field("specialAttack2Rock", &B::specialAttack2Rock)),
        field("stunDuration", &B::stunDuration),
        required(field("healthbar", &B::healthbar)),
        required(field("normalAttackSpawner", &B::normalAttackSpawner)),
        required(field("specialAttackSpawner", &B::specialAttackSpawner)),
        required(field("specialAttackSpawner2", &B::specialAttackSpawner2)),
        required(field("player", &B::player)),
        field("MoveSpeed", &B::MoveSpeed),
        field("normalAttackRadius", &B::normalAttackRadius),
        field("specialAttackRadius", &B::specialAttackRadius),
        field("MaxDist", &B::MaxDist),
        field("normalAttackDuration", &B::normalAttackDuration),
        field("specialAttackDuration", &B::specialAttackDuration),
        field("specialAttackDuration2", &B::specialAttackDuration2),
        field("timeNextNormalAttack", &B::timeNextNormalAttack),
        field("timeNextSpecialAttack", &B::timeNextSpecialAttack),
        field("timeNextSpecialAttack2", &B::timeNextSpecialAttack2),
        state("isAttacking", &B::isAttacking),
        state("isCoroNormalAttack", &B::isCoroNormalAttack),
        state("isCoroSpecialAttack", &B::isCoroSpecialAttack),
        state("isCoroSpecialAttack2", &B::isCoroSpecialAttack2),
        state("isCoroStunned", &B::isCoroStunned),
        field("health", &B::health),
        state("isDead", &B::isDead),
        state("isDeadTrigger", &B::isDeadTrigger),
        state("coll", &B::coll),
        state("isSpecialAttack", &B::isSpecialAttack),
        field("specialAttackType", &B::specialAttackType),
        state("normalAttackType", &B::normalAttackType),
        field("normalAttackCount", &B::normalAttackCount),
        field("specialAttackCount", &B::specialAttackCount),
        field("numberOfSpecialAttack", &B::numberOfSpecialAttack),
        state("isStunned", &B::isStunned),
        state("isSpecialAttacking2", &B::isSpecialAttacking2),
        field("normalAttack", &B::normalAttack),
        required(field("specialAttack1", &B::specialAttack1)),
        required(field("specialAttack2", &B::specialAttack2)),
        required(field("specialNormalAttack", &B::specialNormalAttack)),
        state("isDashing", &B::isDashing),
        state("walkTowardsMiddle", &B::walkTowardsMiddle),
    },
    {},
    {platform::Part::Collider, platform::Part::Animator}};
} // namespace

} // namespace fistfall
