#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A scripted approach: idles (waiting, seated, or practising a spear, bat or
// knife move over and over) until the player comes within `distanceToPlayer`,
// then walks to `target` and hands over to the switched-off `EnemyBasic` on
// the same object. A hit by the player, a car or a pit hands over at once and
// lands on the melee enemy, so a walker that never reaches its target can
// still be killed.
class EnemyWalkingToTarget : public platform::Behaviour {
  public:
    int animationList = 0;
    platform::Ref<platform::Animator> anim;
    float MoveSpeed = 0.0f;
    platform::Ref<platform::Transform> target;
    float distanceToPlayer = 0.0f;
    platform::Ref<platform::Transform> player;
    bool isPlayerOnSight = false;
    bool isSpearing = false;
    bool isBatting = false;
    bool isStabbing = false;

    void onCreate() override;
    void onFrameTick() override;
    void onTriggerEnter(const platform::Collision& collision) override;
    void onContactBegin(const platform::Collision& collision) override;

    platform::Sequence Spearing();
    platform::Sequence Batting();
    platform::Sequence Stabbing();

  private:
    // The melee enemy takes over: on for good, this behaviour off.
    void handOver();
};

} // namespace fistfall
