#pragma once
// Space conventions: left-handed, Y up, +Z forward, +X right. Euler angles are
// degrees applied about Z, then X, then Y (rotation = Ry * Rx * Rz). With these
// axes glm's right-handed rotation formulas give exactly that behaviour: yaw 90
// turns +Z to +X, and a negative pitch tilts the forward axis upward.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

inline constexpr float kRadiansToDegrees = 57.29578f;
inline constexpr float kDegreesToRadians = 0.017453292f;

// A turn of `radians` about the unit `axis`, as glm's angleAxis but on the engine's
// own sine and cosine, so every build turns by the same bits.
Quat angleAxis(float radians, Vec3 axis);
Quat quatFromEuler(Vec3 degrees);
// Euler angles in [0, 360) that quatFromEuler maps back to the same rotation.
Vec3 eulerFromQuat(const Quat& rotation);
Quat quatFromYaw(float degrees);
// Forward axis along `direction`, world up as up. A zero direction gives identity.
Quat lookRotation(Vec3 direction);

inline Vec3 forwardOf(const Quat& q) {
    return q * Vec3(0.0f, 0.0f, 1.0f);
}
inline Vec3 rightOf(const Quat& q) {
    return q * Vec3(1.0f, 0.0f, 0.0f);
}
inline Vec3 upOf(const Quat& q) {
    return q * Vec3(0.0f, 1.0f, 0.0f);
}

// Length scaled down to at most maxLength, direction kept.
Vec3 clampMagnitude(Vec3 v, float maxLength);

} // namespace platform
