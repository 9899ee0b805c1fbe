#pragma once
#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The wounded dog of level 5: it lies dying until the level is won, and stands
// from the start once it has been won before.
class DogLevel5 : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;

    void onCreate() override;
    void onFrameTick() override;
};

} // namespace fistfall
