#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace fistfall {

// Shows the dog-skill button once level 8 is cleared.
class Unlockables : public platform::Behaviour {
  public:
    platform::ObjectRef dogskill;

    void onCreate() override;
};

} // namespace fistfall
