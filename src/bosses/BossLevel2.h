#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

// The second boss. For now only its class-wide state exists, because the boss
// camera already frames by the flying flag; the fight itself joins later.
class BossLevel2 : public platform::Behaviour {
  public:
    static int phase;
    static float health;
    static bool isFlying;
};

} // namespace fistfall
