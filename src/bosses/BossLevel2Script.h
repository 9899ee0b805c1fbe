#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

// The director of the second boss's level. For now only its kill counter exists; the
// boss raises it, and the director's script joins later.
class BossLevel2Script : public platform::Behaviour {
  public:
    static int boss2KillCount;
};

} // namespace fistfall
