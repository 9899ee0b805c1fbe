#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The carried object from hand to flight: holds it upright in the hand, sweeps
// the aim indicator up and down while the player aims, throws the object along
// the aim and, after a cooldown, lets the player pick it up again.
class ThrowingObject : public platform::Behaviour {
  public:
    platform::SequenceHandle co; // the aim sweep the throw stops
    platform::ObjectRef block;
    platform::ObjectRef changeWeaponMenu;
    platform::Ref<platform::Animator> anim;
    platform::ObjectRef playerObject;
    platform::ObjectRef throwingAim; // its up axis is the throw direction
    platform::ObjectRef throwButton;
    platform::ObjectRef attackButton;
    platform::Ref<platform::RigidBody> playerObjectRB;
    float playerObjectDuration = 0.0f;
    platform::Ref<platform::Transform> AimInitial;
    bool isRotatingUp = false;
    platform::Ref<platform::Transform> playerHand;
    bool isReleased = false;
    bool isAiming = false;
    bool isCoro = false;
    bool isCoro2 = false;

    void onCreate() override;
    void onFrameTick() override;

    // On-screen buttons.
    void Aiming();
    void Throw();

    platform::Sequence AimingUpAndDown();
    platform::Sequence ThrowingCooldown();

  private:
    void ResetAim();
};

} // namespace fistfall
