#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

// The director of level 1. For now only its kill counter exists, so that every
// enemy's death can be counted before the level's script joins.
class Level1Script : public platform::Behaviour {
  public:
    static int level1KillCount;
};

} // namespace fistfall
