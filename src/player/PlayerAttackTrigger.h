#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The punch hit volume: strikes the first enemy it meets, then goes quiet.
class PlayerAttackTrigger : public platform::Behaviour {
  public:
    platform::Ref<platform::Collider> coll;

    void onCreate() override;
    void onTriggerEnter(const platform::Collision& collision) override;
};

} // namespace fistfall
