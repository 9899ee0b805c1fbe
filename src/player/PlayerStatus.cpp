/*
 * Keeps the player's health, turns touches into damage by tag and runs the death sequence. A hit
 * usually passes from a contact handler through TakeHit to CheckDeath, which starts Dying once
 * health is gone. The frame tick separately updates the bar, applies the cap and regenerates.
 * Health and the death flag are static because PlayerFallingRespawn and PlayerControllerMovement
 * use them without an instance, and GameControl::killCount decides both the cap and the
 * regeneration.
 */
#include "player/PlayerStatus.h"

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/World.h"
#include "player/PlayerController.h"

namespace fistfall {

// Only a placeholder until onCreate sets the starting health.
float PlayerStatus::health = 0.0f;
bool PlayerStatus::isDead = false;

namespace {
// Lifetime kills from which health regenerates, and from which the cap is raised.
constexpr int kRegenerationKills = 50;
constexpr int kVeteranKills = 200;
constexpr float kMaxHealth = 100.0f;
constexpr float kVeteranMaxHealth = 150.0f;
} // namespace

void PlayerStatus::onCreate() {
    rb = platform::Ref<platform::RigidBody>(&object());
    health = kMaxHealth;
    // The bar's range and the starting health rise together: 199 kills start with 100, 200 kills
    // with 150.
    if (GameControl::killCount >= kVeteranKills) {
        healthbar->maxValue = kVeteranMaxHealth;
        health = kVeteranMaxHealth;
    }
    // The flag is static and would survive from an earlier player object; without this reset a new
    // one would start dead.
    isDead = false;
}

void PlayerStatus::onFrameTick() {
    healthbar->setValue(health);
    // The two caps exclude each other by kill count: a health of 170 drops to 100 at 199 kills and
    // to 150 at 200.
    if (health > kMaxHealth && GameControl::killCount < kVeteranKills) {
        health = kMaxHealth;
    }
    if (health > kVeteranMaxHealth && GameControl::killCount >= kVeteranKills) {
        health = kVeteranMaxHealth;
    }
    // Catches health that ran out without CheckDeath, as after a pit fall. It sets the flag but
    // does not start Dying.
    if (health <= 0.0f) {
        isDead = true;
    }
    // Once set, isDead holds until onCreate, so the bar stays empty even if regeneration lifts
    // health above 0 again.
    if (isDead) {
        healthbar->setValue(0.0f);
    }
    // The cap above only catches this in the next frame, as a pickup's overshoot is.
    if (GameControl::killCount >= kRegenerationKills) {
        // Adding the frame time gives one point of health per second at any frame rate.
        health = health + time().deltaTime();
    }
}

void PlayerStatus::TakeHit(float damage, float blockedDamage) {
    health -= PlayerController::isBlocking ? blockedDamage : damage;
}

void PlayerStatus::CheckDeath() {
    if (health <= 0.0f) {
        isDead = true;
        startSequence(Dying());
    }
}

void PlayerStatus::onTriggerEnter(const platform::Collision& collision) {
    // Eight units per second against the player's own facing, whichever side the hit came from.
    const platform::Vec3 backwards = transform().forward() * -8.0f;
    const platform::Vec3 otherForward = collision.other->transform().forward();
    if (collision.compareTag(tags::EnemyChargerAttack)) {
        // A charge throws the player along its run before it hurts.
        rb->setVelocity(otherForward * 100.0f);
        TakeHit(20.0f, 10.0f);
        CheckDeath();
    }
    if (collision.compareTag(tags::EnemyBasicAttack)) {
        TakeHit(15.0f, 5.0f);
        rb->setVelocity(backwards);
        CheckDeath();
    }
    if (collision.compareTag(tags::EnemyBasicSpear)) {
        TakeHit(30.0f, 10.0f);
        rb->setVelocity(backwards);
        CheckDeath();
    }
    if (collision.compareTag(tags::EnemyBasicKnife)) {
        TakeHit(25.0f, 10.0f);
        rb->setVelocity(backwards);
        CheckDeath();
    }
    if (collision.compareTag(tags::EnemySeaMonster)) {
        TakeHit(35.0f, 15.0f);
        rb->setVelocity(backwards);
        CheckDeath();
    }
    if (collision.compareTag(tags::EnemyThrowObjectRock)) {
        TakeHit(25.0f, 8.0f);
        // Pushes along the rock's forward axis, so the player's facing does not matter.
        rb->setVelocity(otherForward * 8.0f);
        CheckDeath();
    }
    if (collision.compareTag(tags::Obstacle)) {
        TakeHit(15.0f, 5.0f);
        rb->setVelocity(transform().forward() * -12.0f);
        CheckDeath();
    }
    if (collision.compareTag(tags::EnemyPistolBullet)) {
        TakeHit(35.0f, 25.0f);
        rb->setVelocity(otherForward * 10.0f);
        CheckDeath();
    }
    // A car's trigger volume is where it runs the player over: blocking is no help.
    if (collision.compareTag(tags::Car)) {
        // Sets health directly because TakeHit would let a block reduce the damage.
        health = 0.0f;
        CheckDeath();
    }
    if (collision.compareTag(tags::Health)) {
        // May overshoot until the next frame tick: 30 becomes 130, which is cut to 100 below 200
        // kills and kept from 200 on.
        health = health + 100.0f;
    }
    if (collision.compareTag(tags::Ammo)) {
        // Sets the count rather than adding to it, so 5 rounds left also become 12.
        GameControl::pistolAmmo = 12;
    }
}

// The car's body only bumps; PlayerController throws the player back for the same contact.
void PlayerStatus::onContactBegin(const platform::Collision& collision) {
    if (collision.compareTag(tags::Car)) {
        // Bypasses TakeHit, so a bump costs the full 20 even while blocking.
        health -= 20.0f;
        CheckDeath();
    }
}

platform::Sequence PlayerStatus::Dying() {
    // The dying pose plays meanwhile: PlayerController mirrors isDead into "IsDying".
    co_await platform::seconds(3.0f);
    deathMenu->setActive(true);
    // Keeps the game running for half a second behind the open menu; time stops 3.5 seconds after
    // death.
    co_await platform::seconds(0.5f);
    time().setTimeScale(0.0f);
}

namespace {
using PS = PlayerStatus;
// The RigidBody part listed at the end is the one onCreate looks up on its own object.
const platform::BehaviourType<PS> type{"PlayerStatus",
                                       {
                                           platform::required(platform::field("healthbar", &PS::healthbar)),
                                           platform::required(platform::field("deathMenu", &PS::deathMenu)),
                                           platform::state("rb", &PS::rb),
                                       },
                                       {},
                                       {platform::Part::RigidBody}};
const platform::StaticValue statics[] = {
    {"PlayerStatus.health", &PlayerStatus::health},
    {"PlayerStatus.isDead", &PlayerStatus::isDead},
};
} // namespace

} // namespace fistfall
