/*
 * Declares the behaviour that on-screen buttons, physics contacts and the engine's ticks drive.
 * Its void methods return at once, while those returning platform::Sequence can wait and carry on
 * over later frames. The static members are shared by the whole class, so other code uses them
 * without a reference to the player: PlayerStatus::TakeHit reads isBlocking, and ThrowingObject
 * clears it when an aim sweep starts.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The player character: steering, jumping, landing and car knock-back on a
// rigid body, plus the punch combo, block, weapon modes and shots.
class PlayerController : public platform::Behaviour {
  public:
    std::vector<std::string> animList;
    float reset = 0.0f;
    float resetTime = 0.0f;
    float movementSpeed = 1.4f;
    float angle = 0.0f;
    platform::Ref<platform::RigidBody> rb;
    int rangeState = 0;
    platform::Ref<platform::Animator> anim;
    int attackCombo = 0;
    bool isResettingCombo = false;
    float jumpForce = 400.0f;
    float fallingSpeed = 180.0f;
    bool isMidAirWalk = false;
    float MidAirWalkSpeed = 1.0f;
    platform::TemplateRef attack;
    platform::Ref<platform::Transform> attackSpawner;
    platform::Ref<platform::Transform> pistolBulletSpawner;
    platform::Ref<platform::Transform> shotgunBulletSpawner;
    float attackCooldown = 0.0f;
    float pistolCooldown = 0.0f;
    float shotgunCooldown = 0.0f;
    bool isJumping = false;
    bool isGettingHit = false;
    platform::ObjectRef pistol;
    platform::TemplateRef pistolBullet;
    platform::ObjectRef shotgun;
    platform::TemplateRef shotgunBullet;
    bool isHittingWall = false;
    platform::ObjectRef rifleButton;
    platform::ObjectRef petDog;
    platform::Ref<platform::AudioSource> sound;
    platform::AudioClip audioPistol;
    platform::AudioClip audioShotgun;
    float jumpTime = 0.3f;
    std::vector<platform::AudioClip> audioPunches;

    // The static members belong to no object: they outlive an instance and keep their last value
    // until code sets them again.
    static bool stopMoving;
    static bool startMoving;
    static float currentSpeed;
    static bool isFalling;
    static bool isAttacking;
    // Selects the smaller damage in PlayerStatus::TakeHit: a basic enemy attack then costs 5
    // health instead of 15.
    static bool isBlocking;

    void onMade() override;
    void onCreate() override;
    void onPhysicsTick() override;
    void onFrameTick() override;
    void onContactBegin(const platform::Collision& collision) override;
    void onContactStay(const platform::Collision& collision) override;
    void onContactEnd(const platform::Collision& collision) override;

    // On-screen buttons.
    void Jump();
    void AttackUnarmed();
    void Attack();
    void StartBlocking();
    void StopBlocking();
    void AttackRange();
    void ChangeToUnarmed();
    void ChangeToPistol();
    void ChangeToRifle();

    // Calling a sequence method only yields a platform::Sequence; it has to be handed to
    // startSequence, as PlayerStatus does with Dying().
    platform::Sequence Jumping();
    platform::Sequence HitByCar();
    platform::Sequence AttackCombo();
    platform::Sequence AttackPistol();
    platform::Sequence AttackShotgun();

  private:
    // Both helpers are const, so asking them cannot change the combo or cooldown fields.
    bool IsPunchRefused() const;
    platform::AudioClip FirstPunchClip() const;
};

} // namespace fistfall
