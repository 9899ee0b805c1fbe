#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The companion dog. It has no will of its own and travels with the player: it
// mirrors the player's moves in its animations, bites beside every bare-handed
// attack (or the A key) with a short-lived hit volume, and on the skill button
// switches on, for 3 s, a volume that stuns the enemies it touches.
class PetDog : public platform::Behaviour {
  public:
    platform::ObjectRef dogSkill;
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::RigidBody> rb;
    bool isBiting = false;
    platform::TemplateRef dogAttack;
    platform::Ref<platform::Transform> dogAttackSpawner;
    platform::ObjectRef weapon;
    float weaponTriggeredDuration = 0.0f;

    void onCreate() override;
    void onFrameTick() override;

    // On-screen skill button.
    void Skill();

    platform::Sequence Biting();
    platform::Sequence DogSkill();
};

} // namespace fistfall
