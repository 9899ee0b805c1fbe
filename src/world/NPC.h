#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A bystander that holds one pose for its whole life: 0 dancing, 1 dying, 2 hurting.
class NPC : public platform::Behaviour {
  public:
    int npcType = 0;
    platform::Ref<platform::Animator> anim;

    void onCreate() override;
};

} // namespace fistfall
