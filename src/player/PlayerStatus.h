#pragma once
#include "platform/Behaviour.h"

namespace fistfall {

class PlayerStatus : public platform::Behaviour {
public:
    static float health;
    static bool isDead;
};

} // namespace fistfall
