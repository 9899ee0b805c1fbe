/*
 * Drives a boss that fights on the ground and in the air, through phases set by its health.
 * onFrameTick compares health with the thresholds, starts the climb or the descent and, on the
 * ground, handles the chase and the strikes; timed sequences set the velocity, walking speed and
 * flags it reads next. onTriggerEnter lowers health, counts spear hits and turns the boss at the
 * borders. Phase, health and the flying flag are static, and the rider reads them to time its
 * throws.
 */
#include "bosses/BossLevel2.h"

#include "bosses/BossLevel2RiderThrower.h"
#include "bosses/BossLevelScript.h"
#include "core/KillTally.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyFamily.h"
#include "story/DialogueTrigger.h"

namespace fistfall {

int BossLevel2::phase = 0;
float BossLevel2::health = 0.0f;
bool BossLevel2::isFlying = false;

namespace family = enemy_family;

namespace {
constexpr float kGroundHeight = -1.75f;
constexpr float kClimbSpeed = 17.5f;  // up while climbing, down while descending
constexpr float kClimbSeconds = 4.0f; // a descent lasts as long
constexpr int kSpearHitsToLand = 3;

// Flight and ground speeds of phases 1, 2 and 3.
float flightSpeed(int phase) {
    return phase == 1 ? 4.0f : phase == 2 ? 8.0f : 12.0f;
}
float groundSpeed(int phase) {
    return phase == 1 ? 4.0f : phase == 2 ? 6.0f : 8.0f;
}
} // namespace

// The three statics outlive the object, so they are set again here; otherwise a new fight would
// start with the phase and health the last one ended on.
void BossLevel2::onCreate() {
    isLanding = true;
    isFlying = false;
    phase = 0;
    health = 180.0f;
    coll = platform::Ref<platform::Collider>(&object());
    rb = platform::Ref<platform::RigidBody>(&object());
    isPlayerOnSight = false;
    isAttacking = false;
    isCoroAttack = true;
    anim = platform::Ref<platform::Animator>(&object());
    anim->setFloat(params::MoveSpeed, 0.0f);
}

void BossLevel2::onFrameTick() {
    if (isFlying && phase == 1 && numOfHitWhenFlying == 1 && !isFirstDialogue) {
        isFirstDialogue = true;
        platform::Ref<DialogueTrigger>(dialogue1)->TriggerDialogue();
    }
    // Testing the phase as well as health lets this take-off start once. The phase goes up before
    // Flying starts because Flying picks its speed from it: 4 here, then 8 and 12 in the later
    // phases.
    if (health <= 150.0f && phase == 0) {
        phase = 1;
        startSequence(Flying());
    }
    if (isFlying && numOfHitWhenFlying >= kSpearHitsToLand) {
        startSequence(Landing());
    }
    if (health <= 100.0f && phase == 1) {
        phase = 2;
        startSequence(Flying());
    }
    if (health <= 30.0f && phase == 2) {
        phase = 3;
        startSequence(Flying());
    }
    healthbar->setValue(health);
    family::planePin(*this);
    // isLanding is true while the boss stands, not while it comes down: Flying clears it and
    // Landing sets it after the descent. Pinning the height during either would cancel the
    // vertical movement.
    if (isLanding && !isFlying) {
        const platform::Vec3 at = transform().position();
        transform().setPosition(platform::Vec3(at.x, kGroundHeight, 0.0f));
    }
    // This branch also runs during the descent, since Landing clears isFlying at its start; the
    // boss can already chase then, at the speed of 2 that Landing sets.
    if (!isFlying) {
        family::sightTest(*this);
        if (isPlayerOnSight && !isAttacking && !isDead && !isCharging) {
            family::faceHorizontally(transform(), player->transform().position() - transform().position());
            anim->setFloat(params::MoveSpeed, 1.0f);
            family::walkForward(*this, MoveSpeed);
        }
        if (isPlayerOnSight && isCharging && !isDead) {
            family::walkForward(*this, MoveSpeed * chargingSpeed);
        }
        if (family::attackStart(*this)) {
            startSequence(Attacking());
        }
    }
    // No turning toward the player in the air: only the border turns it.
    if (isFlying) {
        family::walkForward(*this, MoveSpeed);
    }
    if (isDead) {
        anim->setBool(params::IsDying, true);
        // The rider is disabled while the mount is still enabled, which the rider's onDisabled
        // needs in order to show the dying animation. isDeadTrigger keeps the collider flip and
        // the two counts to a single pass.
        if (!isDeadTrigger) {
            coll->setEnabled(!coll->enabled());
            platform::Ref<BossLevel2RiderThrower>(bossRider)->setEnabled(false);
            countKill(KillKind::Boss);
            ++BossLevel2Script::boss2KillCount;
            isDeadTrigger = true;
        }
    }
}

void BossLevel2::onTriggerEnter(const platform::Collision& collision) {
    if (collision.compareTag(tags::BossBorder) && isFlying) {
        transform().rotateLocal(platform::Vec3(0.0f, 180.0f, 0.0f));
    }
    auto damage = [this](float amount) {
        health -= amount;
        if (health <= 0.0f) {
            isDead = true;
        }
    };
    if (collision.compareTag(tags::PlayerAttack)) {
        damage(1.0f);
    }
    if (collision.compareTag(tags::PlayerPistolBullet)) {
        damage(3.0f);
    }
    if (collision.compareTag(tags::PlayerShotgunBullet)) {
        damage(6.0f);
    }
    // A spear takes 5 health on the ground or in the air, but counts toward the landing only in
    // flight. Three of them cost 15, so 150 becomes 135.
    if (collision.compareTag(tags::PlayerSpearThrow)) {
        health -= 5.0f;
        if (isFlying) {
            ++numOfHitWhenFlying;
        }
        if (health <= 0.0f) {
            isDead = true;
        }
    }
}

platform::Sequence BossLevel2::Flying() {
    isLanding = false;
    isFlying = true;
    MoveSpeed = flightSpeed(phase);
    rb->setVelocity(transform().up() * kClimbSpeed);
    co_await platform::seconds(kClimbSeconds);
    // Hovering: the body must not fall while its velocity is zero.
    rb->setVelocity(platform::Vec3(0.0f));
    // Cleared after the climb, so one or two spears that hit on the way up do not count toward the
    // three.
    numOfHitWhenFlying = 0;
}

// Goes down at 17.5 units a second for 4 seconds, 70 units, the same as the climb; once isLanding
// is up, the tick sets the exact height. The ground speed is taken from the phase after the wait:
// 4, 6 or 8.
platform::Sequence BossLevel2::Landing() {
    rb->setVelocity(transform().up() * -kClimbSpeed);
    MoveSpeed = 2.0f;
    isFlying = false;
    numOfHitWhenFlying = 0;
    co_await platform::seconds(kClimbSeconds);
    rb->setVelocity(platform::Vec3(0.0f));
    isLanding = true;
    MoveSpeed = groundSpeed(phase);
}

// NextAttack starts after the weapon is off, so attackDuration, weaponTriggeredDuration and
// timeNextAttack add up before isAttacking is cleared.
platform::Sequence BossLevel2::Attacking() {
    isCoroAttack = false;
    co_await platform::seconds(attackDuration);
    anim->setTrigger(params::Attack);
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
    startSequence(NextAttack());
}

platform::Sequence BossLevel2::NextAttack() {
    co_await platform::seconds(timeNextAttack);
    isAttacking = false;
    isCoroAttack = true;
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using B = BossLevel2;
const platform::BehaviourType<B> type{
    "BossLevel2",
    {
        required(field("healthbar", &B::healthbar)),
        state("anim", &B::anim),
        required(field("bossRider", &B::bossRider)),
        required(field("weapon", &B::weapon)),
        field("weaponTriggeredDuration", &B::weaponTriggeredDuration),
        required(field("player", &B::player)),
        field("MoveSpeed", &B::MoveSpeed),
        state("numOfHitWhenFlying", &B::numOfHitWhenFlying),
        field("attackRadius", &B::attackRadius),
        field("MaxDist", &B::MaxDist),
        field("attackDuration", &B::attackDuration),
        field("chargingDuration", &B::chargingDuration),
        field("timeNextAttack", &B::timeNextAttack),
        state("isAttacking", &B::isAttacking),
        state("isCoroAttack", &B::isCoroAttack),
        state("isPlayerOnSight", &B::isPlayerOnSight),
        state("isDead", &B::isDead),
        state("isDeadTrigger", &B::isDeadTrigger),
        field("isCharging", &B::isCharging),
        field("chargingSpeed", &B::chargingSpeed),
        state("coll", &B::coll),
        state("rb", &B::rb),
        required(field("dialogue1", &B::dialogue1)),
        field("isFirstDialogue", &B::isFirstDialogue),
        state("isLanding", &B::isLanding),
    },
    {},
    {platform::Part::Collider, platform::Part::RigidBody, platform::Part::Animator}};
const platform::StaticValue statics[] = {
    {"BossLevel2.phase", &BossLevel2::phase},
    {"BossLevel2.health", &BossLevel2::health},
    {"BossLevel2.isFlying", &BossLevel2::isFlying},
};
} // namespace

} // namespace fistfall
