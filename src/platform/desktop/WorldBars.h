#pragma once
// Small health bars drawn over characters in the world: the game says which
// objects show one and how full it is; this places each bar above its
// object's head on screen, the same size in overlay pixels whatever the window.
#include <functional>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/Math.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace platform::desktop {

// The share (0..1) of health to show over an object, or none for no bar.
using HealthBarProbe = std::function<std::optional<float>(const GameObject&)>;

struct WorldBar {
    Vec2 min{0.0f};  // window pixels, origin bottom left
    Vec2 size{0.0f}; // window pixels
    float share = 1.0f;
};

inline constexpr Vec2 kWorldBarSize{72.0f, 10.0f}; // overlay pixels
inline constexpr float kWorldBarClearance = 0.3f;  // metres above the head

// Where an object's head is: the top of its look, or 2 m up without one.
Vec3 headOf(const GameObject& object);
// Bars for the active objects the probe gives a share, projected through
// `viewProjection` onto a window of `screen` pixels; those behind the eye or
// off the screen are left out.
std::vector<WorldBar> worldBars(const World& world, const glm::mat4& viewProjection, Vec2 screen,
                                float overlayScale, const HealthBarProbe& probe);

} // namespace platform::desktop
