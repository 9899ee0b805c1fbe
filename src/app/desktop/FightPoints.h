#pragma once
// What a follow camera keeps from under the player's thumbs: every living enemy
// and boss (its chest) and every pickup lying in the level.
#include <optional>

#include "platform/Math.h"

namespace platform {
class GameObject;
}

namespace fistfall {

std::optional<platform::Vec3> fightPoint(const platform::GameObject& object);

} // namespace fistfall
