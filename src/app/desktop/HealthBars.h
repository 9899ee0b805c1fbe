#pragma once
// Which characters show a small health bar over their heads in the window.
#include <optional>

namespace platform {
class GameObject;
}

namespace fistfall {

// An enemy that has taken a blow and is still standing shows its health share.
std::optional<float> hurtEnemyHealth(const platform::GameObject& object);

} // namespace fistfall
