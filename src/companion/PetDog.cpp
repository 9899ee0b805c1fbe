#include "companion/PetDog.h"

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/Input.h"
#include "player/Joystick.h"
#include "player/PlayerController.h"

namespace fistfall {

namespace {
// The lunge runs along the dog's negative forward axis, the way its model bites.
constexpr float kLunge = 1.5f;
constexpr float kSkillSeconds = 3.0f;
} // namespace

void PetDog::onCreate() {
    rb = platform::Ref<platform::RigidBody>(&object());
    anim = platform::Ref<platform::Animator>(&object());
}

void PetDog::onFrameTick() {
    if (input().keyDown(inputs::DogBiteKey) && !isBiting) {
        startSequence(Biting());
    }
    anim->setBool(params::IsJumping, PlayerController::isFalling);
    if (!Joystick::isWalking) {
        anim->setFloat(params::MoveSpeed, 0.0f);
    }
    // Walking with any of these flags up keeps the last pace.
    if (!PlayerController::startMoving && !PlayerController::stopMoving && Joystick::isWalking &&
        !PlayerController::isFalling) {
        anim->setFloat(params::MoveSpeed, 1.0f);
    }
    if (!GameControl::isPistol && !GameControl::isRifle && PlayerController::isAttacking && !isBiting) {
        startSequence(Biting());
    }
}

void PetDog::Skill() {
    startSequence(DogSkill());
}

platform::Sequence PetDog::Biting() {
    // A bite asked for while the player blocks is dropped; the next frame may ask again.
    if (PlayerController::isBlocking) {
        co_return;
    }
    isBiting = true;
    transform().translateLocal(platform::Vec3(0.0f, 0.0f, -kLunge));
    anim->setTrigger(params::Attack);
    platform::Ref<platform::Collider>(weapon)->setEnabled(true);
    co_await platform::seconds(weaponTriggeredDuration);
    platform::Ref<platform::Collider>(weapon)->setEnabled(false);
    transform().translateLocal(platform::Vec3(0.0f, 0.0f, kLunge));
    isBiting = false;
}

// No guard: a second press fires the skill again but cannot lengthen the first run.
platform::Sequence PetDog::DogSkill() {
    isBiting = true;
    dogSkill->setActive(true);
    anim->setTrigger(params::Skill);
    co_await platform::seconds(kSkillSeconds);
    dogSkill->setActive(false);
    isBiting = false;
}

namespace {
using platform::field;
using platform::required;
using platform::state;
using D = PetDog;
const platform::BehaviourType<D> type{"PetDog",
                                      {
                                          required(field("dogSkill", &D::dogSkill)),
                                          state("anim", &D::anim),
                                          state("rb", &D::rb),
                                          state("isBiting", &D::isBiting),
                                          field("dogAttack", &D::dogAttack),
                                          field("dogAttackSpawner", &D::dogAttackSpawner),
                                          required(field("weapon", &D::weapon)),
                                          field("weaponTriggeredDuration", &D::weaponTriggeredDuration),
                                      },
                                      {platform::operation("Skill", &D::Skill)},
                                      {platform::Part::Animator}};
} // namespace

} // namespace fistfall
