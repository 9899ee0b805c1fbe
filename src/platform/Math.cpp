/*
 * Converts between Euler angles, directions and quaternions using the platform's own trigonometry.
 * angleAxis makes the single-axis turns, which the other builders multiply so that the rightmost
 * acts first. eulerFromQuat undoes quatFromEuler's product by reading the angles from the matrix.
 */
#include "platform/Math.h"

#include <cmath>

#include "platform/Trigonometry.h"

namespace platform {

namespace {
float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 is still -90 here and becomes 270.
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // Snap values that should read as 0 (e.g. 359.99997 from rounding).
    if (wrapped >= 359.9995f) {
        wrapped = 0.0f;
    }
    return wrapped;
}
} // namespace

Quat angleAxis(float radians, Vec3 axis) {
    const float half = radians * 0.5f;
    return Quat(platform::cos(half), axis * platform::sin(half));
}

Quat quatFromEuler(Vec3 degrees) {
    const Quat qx = angleAxis(degrees.x * kDegreesToRadians, Vec3(1, 0, 0));
    const Quat qy = angleAxis(degrees.y * kDegreesToRadians, Vec3(0, 1, 0));
    const Quat qz = angleAxis(degrees.z * kDegreesToRadians, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 eulerFromQuat(const Quat& q) {
    // Matrix of R = Ry * Rx * Rz; m[col][row] in glm.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Row 1, column 2 is -sin(x).
    const float sinX = -m[2][1];
    float x;
    float y;
    float z;
    // Near a pitch of 90 or -90, yaw and roll turn about the same line and cannot be told apart.
    // Roll is set to 0 and yaw takes both: at pitch 90, yaw 50 with roll 20 comes back as yaw 30.
    if (std::fabs(sinX) > 0.99999f) {
        x = sinX > 0.0f ? 90.0f : -90.0f;
        y = platform::atan2(-m[0][2], m[0][0]) * kRadiansToDegrees;
        z = 0.0f;
    } else {
        x = platform::asin(sinX) * kRadiansToDegrees;
        y = platform::atan2(m[2][0], m[2][2]) * kRadiansToDegrees;
        z = platform::atan2(m[0][1], m[1][1]) * kRadiansToDegrees;
    }
    return {wrapDegrees(x), wrapDegrees(y), wrapDegrees(z)};
}

Quat quatFromYaw(float degrees) {
    return angleAxis(degrees * kDegreesToRadians, Vec3(0, 1, 0));
}

Quat lookRotation(Vec3 direction) {
    const float length = glm::length(direction);
    if (length < 1e-6f) {
        return Quat(1, 0, 0, 0);
    }
    const Vec3 d = direction / length;
    const float yaw = platform::atan2(d.x, d.z);
    // The clamp keeps a rounding excess out of asin's domain error.
    const float pitch = -platform::asin(glm::clamp(d.y, -1.0f, 1.0f));
    return angleAxis(yaw, Vec3(0, 1, 0)) * angleAxis(pitch, Vec3(1, 0, 0));
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
    const float length = glm::length(v);
    if (length > maxLength && length > 0.0f) {
        return v * (maxLength / length);
    }
    return v;
}

} // namespace platform
