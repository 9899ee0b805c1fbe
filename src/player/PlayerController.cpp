/*
 * Moves the player and runs the jump, weapon modes, blocking, punches and shots. onCreate sets up
 * a scene's start; onPhysicsTick walks and turns, while onFrameTick applies the jump's push, the
 * extra fall and the weapon mode. The contact callbacks decide between standing and falling, and
 * those flags in turn allow or refuse what the buttons ask. Timed states are sequences that raise
 * a flag, wait and lower it again. The weapon mode and ammunition live in GameControl, shared with
 * other scripts.
 */
#include "player/PlayerController.h"

#include <cmath>

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/Trigonometry.h"
#include "platform/World.h"
#include "player/Joystick.h"
#include "player/PlayerStatus.h"

namespace fistfall {

// Static, so the values outlive a single player object; the table at the end of the file publishes
// them by name.
bool PlayerController::stopMoving = false;
bool PlayerController::startMoving = false;
float PlayerController::currentSpeed = 0.0f;
bool PlayerController::isFalling = false;
bool PlayerController::isAttacking = false;
bool PlayerController::isBlocking = false;

void PlayerController::onMade() {
    // attackCombo indexes this list, so it needs one trigger for each value from 0 to 3.
    animList = {params::Attack1, params::Attack2, params::Attack3, params::Attack4};
}

void PlayerController::onCreate() {
    sound = platform::Ref<platform::AudioSource>(&object());
    isBlocking = false;
    // A new scene also ends a pause or death freeze left by the previous one.
    time().setTimeScale(1.0f);
    // Each scene starts bare-handed, whatever weapon was held in the last one.
    GameControl::isPistol = false;
    GameControl::isRifle = false;
    GameControl::isUnarmed = true;
    // The walk multiplies by this twice: 1.4 gives 1.96 a physics tick on the ground, and 2.94
    // with the mid-air factor of 1.5.
    movementSpeed = 1.4f;
    // onFrameTick passes on jumpForce times the frame time while isJumping holds, so a full push
    // of 0.3 s adds up to about 120 at any frame rate.
    jumpForce = 400.0f;
    fallingSpeed = 180.0f;
    jumpTime = 0.3f;
    if (GameControl::isLevel5Clear) {
        petDog->setActive(true);
    }
    stopMoving = false;
    // Ammunition is set afresh rather than carried over: 12 pistol shots and 2 shotgun shots.
    GameControl::pistolAmmo = 12;
    GameControl::shotgunAmmo = 2;
    isAttacking = false;
    MidAirWalkSpeed = 1.0f;
    isMidAirWalk = false;
    // The ticks and contact callbacks use these handles without a null test, so they have to be
    // taken here first.
    rb = platform::Ref<platform::RigidBody>(&object());
    anim = platform::Ref<platform::Animator>(&object());
    if (GameControl::isLevel4Clear) {
        rifleButton->setActive(true);
    }
}

void PlayerController::onPhysicsTick() {
    // Any one of these holds the walk back. isAttacking roots the player for the whole cooldown of
    // a punch or shot, and isHittingWall lasts only until the next frame tick clears it.
    if (startMoving || stopMoving || !Joystick::isWalking || isAttacking || PlayerStatus::isDead ||
        isHittingWall || isBlocking) {
        return;
    }
    const float h = input().axis(inputs::Horizontal);
    const float v = input().axis(inputs::Vertical);
    // With h first the angle is measured from the forward z axis: h 0, v 1 gives 0 degrees, and h
    // 1, v 0 gives 90.
    angle = platform::atan2(h, v) * platform::kRadiansToDegrees;
    transform().setRotation(platform::quatFromYaw(angle));
    // Deliberately not scaled by the tick: the body's drag is what bounds the speed.
    rb->addVelocity(platform::Vec3(h, 0.0f, v) * movementSpeed * movementSpeed * MidAirWalkSpeed);
    // In the air the walk still steers, but the walking animation is left alone.
    if (!isFalling && !isJumping) {
        anim->setFloat(params::MoveSpeed, 1.0f);
    }
}

void PlayerController::onFrameTick() {
    if (input().keyDown(inputs::JumpKey)) {
        Jump();
    }
    // Jumping only times this flag; the push itself is given here, frame by frame.
    if (isJumping) {
        anim->setBool(params::IsJumping, true);
        rb->addVelocity(platform::Vec3(0.0f, jumpForce * time().deltaTime(), 0.0f));
    }
    // Weapon mode: bare hands win over a gun flag another script left set, and a gun drops the block.
    if (GameControl::isUnarmed) {
        sound->clip = FirstPunchClip();
        GameControl::isPistol = false;
        GameControl::isRifle = false;
        anim->setBool(params::IsPistol, false);
        anim->setBool(params::IsShotgun, false);
        pistol->setActive(false);
        shotgun->setActive(false);
    }
    // The three checks run in order and each clears the other modes, so one mode is left: with
    // both gun flags set, the pistol wins. A script that picks a gun must clear isUnarmed too, or
    // the block above takes the gun away in the same frame.
    if (GameControl::isPistol) {
        sound->clip = audioPistol;
        isBlocking = false;
        GameControl::isUnarmed = false;
        GameControl::isRifle = false;
        anim->setBool(params::IsPistol, true);
        anim->setBool(params::IsShotgun, false);
        pistol->setActive(true);
        shotgun->setActive(false);
    }
    if (GameControl::isRifle) {
        sound->clip = audioShotgun;
        isBlocking = false;
        GameControl::isPistol = false;
        GameControl::isUnarmed = false;
        anim->setBool(params::IsPistol, false);
        anim->setBool(params::IsShotgun, true);
        pistol->setActive(false);
        shotgun->setActive(true);
    }
    anim->setBool(params::IsDying, PlayerStatus::isDead);
    anim->setBool(params::IsBlocking, isBlocking);
    MidAirWalkSpeed = isMidAirWalk ? 1.5f : 1.0f;
    // The physics tick only ever raises MoveSpeed, so the return to standing happens here, except
    // for a dead player.
    if (!Joystick::isWalking && !PlayerStatus::isDead) {
        anim->setFloat(params::MoveSpeed, 0.0f);
    }
    // Adds to the fall beyond what the physics gives. Jump raises isFalling at once, so this also
    // works against the push: at 1/60 s a frame takes 3 off velocity.y, while the push passes in
    // about 6.7.
    if (isFalling) {
        platform::Vec3 velocity = rb->velocity();
        velocity.y -= fallingSpeed * time().deltaTime();
        rb->setVelocity(velocity);
    }
    // Cleared last, so a border blocks walking only as long as onContactStay keeps reporting it.
    isHittingWall = false;
}

// Refused with the rifle flag set, but allowed with the pistol. Both the jump key and the
// registered operation come through here, so the conditions hold for either.
void PlayerController::Jump() {
    if (GameControl::isRifle) {
        return;
    }
    if (isFalling || PlayerStatus::isDead || stopMoving || isBlocking || isJumping) {
        return;
    }
    startSequence(Jumping());
    isMidAirWalk = true;
    // A jump made while walking gets one extra shove along the facing; a standing jump goes
    // straight up.
    if (Joystick::isWalking) {
        rb->addVelocity(transform().forward() * 10.0f);
    }
    // Set now rather than when the ground contact ends, so a second press, a punch or a weapon
    // change is refused from the first moment.
    isFalling = true;
}

// A timer for the push: the length of jumpTime decides how long onFrameTick keeps adding upward
// velocity.
platform::Sequence PlayerController::Jumping() {
    isJumping = true;
    co_await platform::seconds(jumpTime);
    isJumping = false;
}

void PlayerController::onContactBegin(const platform::Collision& collision) {
    // Touching anything but a border counts as landing, a car included. Borders are left out so
    // that brushing one in mid-air does not allow another jump.
    if (!collision.compareTag(tags::Border)) {
        anim->setBool(params::IsJumping, false);
        isFalling = false;
        isMidAirWalk = false;
    }
    if (collision.compareTag(tags::Ground) || collision.compareTag(tags::Enemy)) {
        isFalling = false;
        isMidAirWalk = false;
        // Ends the upward push early; the Jumping sequence still runs out its time.
        isJumping = false;
    }
    // Comes after the landing check, which clears isFalling; HitByCar raises it again for the
    // length of the hit.
    if (collision.compareTag(tags::Car)) {
        // Replaces the velocity outright and throws the player backwards from their own facing,
        // wherever the car came from.
        rb->setVelocity(transform().forward() * -12.0f);
        // A further car contact during the hit throws the player again but starts no second timer.
        if (!isGettingHit) {
            startSequence(HitByCar());
        }
    }
}

void PlayerController::onContactStay(const platform::Collision& collision) {
    // Stops onPhysicsTick from pushing an airborne player into the border. On the ground isFalling
    // is false and walking along a border goes on.
    if (collision.compareTag(tags::Border) && isFalling) {
        isHittingWall = true;
    }
    // While the jump's push lasts, the ground still under the feet is the one being left, not a
    // landing: a jump pressed on screen comes before the frame's physics, whose step still finds
    // the character standing. A landing during the push is a contact begin.
    if ((collision.compareTag(tags::Ground) || collision.compareTag(tags::Enemy)) && !isJumping) {
        isFalling = false;
        isMidAirWalk = false;
        anim->setBool(params::IsJumping, false);
    }
}

// Still standing? The ground's next contact-stay report lands the character again.
void PlayerController::onContactEnd(const platform::Collision&) {
    isFalling = true;
    anim->setBool(params::IsJumping, true);
}

// For 0.3 s stopMoving refuses walking, jumping, punching and shooting, while isFalling keeps
// weapon changes out and the extra fall on.
platform::Sequence PlayerController::HitByCar() {
    isGettingHit = true;
    stopMoving = true;
    isFalling = true;
    co_await platform::seconds(0.3f);
    stopMoving = false;
    isFalling = false;
    isGettingHit = false;
}

// Shared by AttackUnarmed and Attack. The punch cooldown is not part of it: AttackUnarmed tests
// isAttacking itself, and Attack does not look at it.
bool PlayerController::IsPunchRefused() const {
    return GameControl::isPistol || GameControl::isRifle || isFalling || Joystick::isWalking ||
           PlayerStatus::isDead || stopMoving || isBlocking;
}

platform::AudioClip PlayerController::FirstPunchClip() const {
    // front() on an empty list is undefined, so a player without punch sounds gets a default clip.
    return audioPunches.empty() ? platform::AudioClip{} : audioPunches.front();
}

void PlayerController::AttackUnarmed() {
    if (IsPunchRefused()) {
        return;
    }
    // Brings the count back into the list's range after the fourth punch, so presses run through
    // triggers 0, 1, 2, 3 and then 0 again.
    if (attackCombo > 3) {
        attackCombo = 0;
    }
    // Presses during a cooldown are dropped, not queued.
    if (!isAttacking) {
        startSequence(AttackCombo());
    }
}

// Expects attackCombo from 0 to 3, which AttackUnarmed has just made sure of. The punch's hit
// object is spawned at once, and isAttacking then stays up for attackCooldown seconds.
platform::Sequence PlayerController::AttackCombo() {
    reset = 0.0f;
    world().instantiate(attack, attackSpawner->position(), attackSpawner->rotation());
    isAttacking = true;
    anim->setTrigger(animList[static_cast<std::size_t>(attackCombo)]);
    sound->play();
    // Counted after the trigger is chosen, so it names the next punch; after the fourth it stands
    // at 4 until AttackUnarmed wraps it.
    attackCombo = attackCombo + 1;
    co_await platform::seconds(attackCooldown);
    isAttacking = false;
}

// Plays the next punch animation only: it spawns no hit object, plays no sound and starts no
// cooldown. At a count of 4 it does nothing, since it does not wrap the count as AttackUnarmed
// does.
void PlayerController::Attack() {
    if (attackCombo > 3) {
        return;
    }
    if (IsPunchRefused()) {
        return;
    }
    anim->setTrigger(animList[static_cast<std::size_t>(attackCombo)]);
    reset = 0.0f;
    attackCombo = attackCombo + 1;
}

// Sets only the flag; onFrameTick hands it to the animator, and lowers it again in the same frame
// if a gun is out.
void PlayerController::StartBlocking() {
    isBlocking = true;
}

void PlayerController::StopBlocking() {
    isBlocking = false;
}

// Shots are allowed in the air; with no shots left nothing happens (there is no reload).
void PlayerController::AttackRange() {
    // The ammunition check belongs here because the shot sequences take one off without looking;
    // at 0 they would go negative.
    if (GameControl::isPistol && !Joystick::isWalking && !PlayerStatus::isDead && !stopMoving &&
        !isAttacking && GameControl::pistolAmmo > 0) {
        startSequence(AttackPistol());
    }
    if (GameControl::isRifle && !Joystick::isWalking && !PlayerStatus::isDead && !stopMoving &&
        !isAttacking && GameControl::shotgunAmmo > 0) {
        startSequence(AttackShotgun());
    }
}

// The shot is paid for and the bullet spawned before the wait, so the cooldown only delays what
// comes next. Until it ends, isAttacking refuses walking, another shot and a weapon change.
platform::Sequence PlayerController::AttackPistol() {
    GameControl::pistolAmmo = GameControl::pistolAmmo - 1;
    world().instantiate(pistolBullet, pistolBulletSpawner->position(), pistolBulletSpawner->rotation());
    isAttacking = true;
    anim->setTrigger(params::ShootPistol);
    // A gun picked this very frame has not had its clip chosen by the frame tick yet.
    sound->clip = audioPistol;
    sound->play();
    co_await platform::seconds(pistolCooldown);
    isAttacking = false;
}

platform::Sequence PlayerController::AttackShotgun() {
    // The shotgun goes with GameControl's isRifle flag, but has its own count, separate from the
    // pistol's.
    GameControl::shotgunAmmo = GameControl::shotgunAmmo - 1;
    world().instantiate(shotgunBullet, shotgunBulletSpawner->position(), shotgunBulletSpawner->rotation());
    isAttacking = true;
    anim->setTrigger(params::ShootShotgun);
    sound->clip = audioShotgun;
    sound->play();
    co_await platform::seconds(shotgunCooldown);
    isAttacking = false;
}

// Refused in the air and during an attack, so the weapon cannot change under a running cooldown.
// Models and animator are switched here as well as in onFrameTick, so the change shows without
// waiting for the next tick.
void PlayerController::ChangeToUnarmed() {
    if (PlayerStatus::isDead || isFalling || isAttacking) {
        return;
    }
    anim->setBool(params::IsPistol, false);
    anim->setBool(params::IsShotgun, false);
    pistol->setActive(false);
    shotgun->setActive(false);
    GameControl::isUnarmed = true;
    GameControl::isPistol = false;
    GameControl::isRifle = false;
}

void PlayerController::ChangeToPistol() {
    if (PlayerStatus::isDead || isFalling || isAttacking) {
        return;
    }
    anim->setBool(params::IsPistol, true);
    anim->setBool(params::IsShotgun, false);
    pistol->setActive(true);
    shotgun->setActive(false);
    // Has to go together with isPistol: left true, it would make the next frame tick put the
    // pistol away again.
    GameControl::isUnarmed = false;
    GameControl::isPistol = true;
    GameControl::isRifle = false;
}

// The flag called isRifle stands for the shotgun throughout: it shows the shotgun model, sets
// IsShotgun and lets AttackRange fire shotgun bullets.
void PlayerController::ChangeToRifle() {
    if (PlayerStatus::isDead || isFalling || isAttacking) {
        return;
    }
    anim->setBool(params::IsPistol, false);
    anim->setBool(params::IsShotgun, true);
    pistol->setActive(false);
    shotgun->setActive(true);
    GameControl::isUnarmed = false;
    GameControl::isPistol = false;
    GameControl::isRifle = true;
}

namespace {
using platform::field;
using platform::operation;
using platform::Part;
using platform::required;
using platform::state;
using PC = PlayerController;
// Built during static initialisation, this describes the behaviour by name: its members, the
// operations that can be called on it and the parts it uses. The members marked required are those
// the code above dereferences without a null test, such as pistol and petDog; the three parts
// listed are the ones onCreate takes handles to.
const platform::BehaviourType<PC> type{"PlayerController",
                                       {
                                           field("animList", &PC::animList),
                                           state("reset", &PC::reset),
                                           field("resetTime", &PC::resetTime),
                                           field("movementSpeed", &PC::movementSpeed),
                                           state("angle", &PC::angle),
                                           state("rb", &PC::rb),
                                           field("rangeState", &PC::rangeState),
                                           state("anim", &PC::anim),
                                           state("attackCombo", &PC::attackCombo),
                                           field("isResettingCombo", &PC::isResettingCombo),
                                           field("jumpForce", &PC::jumpForce),
                                           field("fallingSpeed", &PC::fallingSpeed),
                                           state("isMidAirWalk", &PC::isMidAirWalk),
                                           state("MidAirWalkSpeed", &PC::MidAirWalkSpeed),
                                           field("attack", &PC::attack),
                                           required(field("attackSpawner", &PC::attackSpawner)),
                                           required(field("pistolBulletSpawner", &PC::pistolBulletSpawner)),
                                           required(field("shotgunBulletSpawner", &PC::shotgunBulletSpawner)),
                                           field("attackCooldown", &PC::attackCooldown),
                                           field("pistolCooldown", &PC::pistolCooldown),
                                           field("shotgunCooldown", &PC::shotgunCooldown),
                                           state("isJumping", &PC::isJumping),
                                           state("isGettingHit", &PC::isGettingHit),
                                           required(field("pistol", &PC::pistol)),
                                           field("pistolBullet", &PC::pistolBullet),
                                           required(field("shotgun", &PC::shotgun)),
                                           field("shotgunBullet", &PC::shotgunBullet),
                                           state("isHittingWall", &PC::isHittingWall),
                                           required(field("rifleButton", &PC::rifleButton)),
                                           required(field("petDog", &PC::petDog)),
                                           state("sound", &PC::sound),
                                           field("audioPistol", &PC::audioPistol),
                                           field("audioShotgun", &PC::audioShotgun),
                                           field("jumpTime", &PC::jumpTime),
                                           field("audioPunches", &PC::audioPunches),
                                       },
                                       {
                                           operation("Jump", &PC::Jump),
                                           operation("AttackUnarmed", &PC::AttackUnarmed),
                                           operation("Attack", &PC::Attack),
                                           operation("StartBlocking", &PC::StartBlocking),
                                           operation("StopBlocking", &PC::StopBlocking),
                                           operation("AttackRange", &PC::AttackRange),
                                           operation("ChangeToUnarmed", &PC::ChangeToUnarmed),
                                           operation("ChangeToPistol", &PC::ChangeToPistol),
                                           operation("ChangeToRifle", &PC::ChangeToRifle),
                                       },
                                       {Part::RigidBody, Part::Animator, Part::AudioSource}};
// The entries point at the static members themselves, so a read through this table gives the
// current value and not a copy from start-up.
const platform::StaticValue statics[] = {
    {"PlayerController.stopMoving", &PC::stopMoving},     {"PlayerController.startMoving", &PC::startMoving},
    {"PlayerController.currentSpeed", &PC::currentSpeed}, {"PlayerController.isFalling", &PC::isFalling},
    {"PlayerController.isAttacking", &PC::isAttacking},   {"PlayerController.isBlocking", &PC::isBlocking},
};
} // namespace

} // namespace fistfall
