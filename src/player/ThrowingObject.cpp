#include "player/ThrowingObject.h"

#include "core/Vocabulary.h"
#include "platform/World.h"
#include "player/ObjectHandler.h"
#include "player/PlayerController.h"

namespace fistfall {

namespace {
constexpr float kAimTurnSpeed = 45.0f; // degrees per second: 90 degrees per half sweep
constexpr float kThrowSpeed = 30.0f;
} // namespace

void ThrowingObject::ResetAim() {
    throwingAim->transform().setPosition(AimInitial->position());
    throwingAim->transform().setRotation(AimInitial->rotation());
}

void ThrowingObject::onCreate() {
    anim = platform::Ref<platform::Animator>(&object());
    isReleased = false;
    ResetAim();
}

void ThrowingObject::onFrameTick() {
    if (ObjectHandler::pickObjectAmount != 1 || isReleased) {
        return;
    }
    throwButton->setActive(true);
    if (!isCoro && isAiming) {
        co = startSequence(AimingUpAndDown());
    }
    // The aim turns about its own x axis; a negative angle tips it upwards. The
    // hidden aim of a carry without aiming holds its rest pose: left turning, it
    // would sweep down through the floor and behind the player by the throw.
    if (isAiming) {
        const float turn = kAimTurnSpeed * time().deltaTime() * (isRotatingUp ? -1.0f : 1.0f);
        platform::Transform& aim = throwingAim->transform();
        aim.setRotation(aim.rotation() * platform::quatFromEuler(platform::Vec3(turn, 0.0f, 0.0f)));
    }
    playerObject->setActive(true);
    playerObject->transform().setPosition(playerHand->position());
    // Upright: the object's forward axis, the one it flies along, points to the sky.
    playerObject->transform().setRotation(platform::quatFromEuler(platform::Vec3(-90.0f, 0.0f, 0.0f)));
}

void ThrowingObject::Aiming() {
    throwingAim->setActive(true);
    isAiming = true;
    // The next frame tick starts a fresh sweep.
    isCoro = false;
}

platform::Sequence ThrowingObject::AimingUpAndDown() {
    isCoro = true;
    block->setActive(false);
    PlayerController::isBlocking = false;
    throwingAim->setActive(true);
    ResetAim();
    isRotatingUp = true;
    co_await platform::seconds(2.0f);
    isRotatingUp = false;
    co_await platform::seconds(2.0f);
    isCoro = false;
}

void ThrowingObject::Throw() {
    isReleased = true;
    block->setActive(true);
    anim->setTrigger(params::Throw);
    changeWeaponMenu->setActive(true);
    attackButton->setActive(true);
    ObjectHandler::isPicked = false;
    playerObjectRB = platform::Ref<platform::RigidBody>(playerObject);
    // Taking 90 degrees off the aim's x angle turns the upright object to point along
    // the aim. Composed as rotations rather than read back as Euler angles: past the
    // vertical the read-back angles flip and the object would leave backwards.
    const platform::Quat pointAlong = platform::quatFromEuler(platform::Vec3(-90.0f, 0.0f, 0.0f));
    playerObject->transform().setRotation(throwingAim->transform().rotation() * pointAlong);
    // The sweep's last upward tick can carry the aim just past the vertical; such a
    // throw goes straight up rather than over the player's head to the back.
    platform::Vec3 ahead = platform::forwardOf(AimInitial->rotation() * pointAlong);
    ahead.y = 0.0f;
    platform::Vec3 direction = playerObject->transform().forward();
    if (glm::dot(ahead, ahead) > 0.0f && glm::dot(direction, ahead) < 0.0f) {
        ahead = glm::normalize(ahead);
        const platform::Vec3 upright = direction - glm::dot(direction, ahead) * ahead;
        direction = glm::dot(upright, upright) > 1e-6f ? glm::normalize(upright) : platform::Vec3(0, 1, 0);
        playerObject->transform().setRotation(platform::lookRotation(direction));
    }
    playerObjectRB->setVelocity(direction * kThrowSpeed);
    stopSequence(co);
    isAiming = false;
    isCoro = false;
    ResetAim();
    throwButton->setActive(false);
    throwingAim->setActive(false);
    if (!isCoro2) {
        startSequence(ThrowingCooldown());
    }
}

// Until it ends the thrown object flies freely; then the pick button is offered again.
platform::Sequence ThrowingObject::ThrowingCooldown() {
    isCoro2 = true;
    co_await platform::seconds(playerObjectDuration);
    isReleased = false;
    ObjectHandler::pickObjectAmount = 0;
    isCoro2 = false;
}

namespace {
using platform::field;
using platform::state;
using TO = ThrowingObject;
const platform::BehaviourType<TO> type{
    "ThrowingObject",
    {
        state("co", &TO::co),
        platform::required(field("block", &TO::block)),
        platform::required(field("changeWeaponMenu", &TO::changeWeaponMenu)),
        state("anim", &TO::anim),
        platform::required(field("playerObject", &TO::playerObject)),
        platform::required(field("throwingAim", &TO::throwingAim)),
        platform::required(field("throwButton", &TO::throwButton)),
        platform::required(field("attackButton", &TO::attackButton)),
        state("playerObjectRB", &TO::playerObjectRB),
        field("playerObjectDuration", &TO::playerObjectDuration),
        platform::required(field("AimInitial", &TO::AimInitial)),
        state("isRotatingUp", &TO::isRotatingUp),
        platform::required(field("playerHand", &TO::playerHand)),
        state("isReleased", &TO::isReleased),
        state("isAiming", &TO::isAiming),
        state("isCoro", &TO::isCoro),
        state("isCoro2", &TO::isCoro2),
    },
    {
        platform::operation("Aiming", &TO::Aiming),
        platform::operation("Throw", &TO::Throw),
    },
    {platform::Part::Animator}};
} // namespace

} // namespace fistfall
