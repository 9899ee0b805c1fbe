#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

// The director of level 3. For now only its kill counter exists, so that every
// enemy's death can be counted before the level's script joins.
class Level3Script : public platform::Behaviour {
  public:
    static int level3KillCount;
};

} // namespace fistfall
