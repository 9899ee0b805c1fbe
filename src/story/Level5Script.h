#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

// The director of level 5. For now only its kill counter exists, so that every
// enemy's death can be counted before the level's script joins.
class Level5Script : public platform::Behaviour {
  public:
    static int level5KillCount;
};

} // namespace fistfall
