#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The player's health and death. Enemies and hazards never call the player:
// whatever touches the player is judged here by its tag. Health is class-wide
// so a fall into a pit can take its share directly.
class PlayerStatus : public platform::Behaviour {
  public:
    static float health;
    platform::Ref<platform::Widget> healthbar;
    platform::ObjectRef deathMenu;
    static bool isDead;
    platform::Ref<platform::RigidBody> rb;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Dying();

  private:
    // Takes `damage`, or `blockedDamage` while the block is held.
    void TakeHit(float damage, float blockedDamage);
    void CheckDeath();
};

} // namespace fistfall
