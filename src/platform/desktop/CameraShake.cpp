/*
 * Derives a brief shake of the drawn eye from two stored facts, the strength and start time of the
 * last accepted kick. Nothing is stepped per frame: the offset and roll are worked out afresh for
 * whatever time is asked, and shakenEye then lays them on a pose.
 */
#include "platform/desktop/CameraShake.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace platform::desktop {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Frequencies that never line up, so the eye wanders rather than circles.
constexpr float kSideHertz = 19.0f;
constexpr float kUpHertz = 23.0f;
constexpr float kRollHertz = 13.0f;

} // namespace

float CameraShake::envelope(double now) const {
    const double t = now - since_;
    if (reduceMotion_ || strength_ <= 0.0f || t < 0.0 || t >= kShakeSeconds) {
        return 0.0f;
    }
    const float left = 1.0f - static_cast<float>(t) / kShakeSeconds;
    return strength_ * left * left;
}

void CameraShake::kick(float strength, double now) {
    // A NaN would pass the <= 0 test, so finiteness is checked separately; an infinite strength is
    // dropped, not clamped to 1.
    if (reduceMotion_ || !std::isfinite(strength) || strength <= 0.0f) {
        return;
    }
    strength = std::min(strength, 1.0f);
    // Measured against what remains, not the old peak: 0.15 s after a full kick 0.25 is left, so a
    // 0.3 kick takes over.
    if (strength >= envelope(now)) {
        strength_ = strength;
        since_ = now;
        ++kicks_;
    }
}

ViewShake CameraShake::at(double now) const {
    const float e = envelope(now);
    if (e <= 0.0f) {
        return {};
    }
    const auto t = static_cast<float>(now - since_);
    const float phase = 1.7f * static_cast<float>(kicks_ % 7);
    ViewShake shake;
    // Side to side more than up and down; together never beyond the reach.
    shake.offset = Vec3(0.82f * std::sin(kTwoPi * kSideHertz * t + phase),
                        0.57f * std::sin(kTwoPi * kUpHertz * t + 2.0f * phase + 1.0f), 0.0f) *
                   (kShakeReach * e);
    shake.roll = kShakeRoll * e * std::sin(kTwoPi * kRollHertz * t + 3.0f * phase + 2.0f);
    return shake;
}

void CameraShake::setReduceMotion(bool on) {
    reduceMotion_ = on;
    if (on) {
        strength_ = 0.0f; // a shake under way stops at once
    }
}

EyePose shakenEye(Vec3 position, const Quat& rotation, const ViewShake& shake) {
    if (shake.isRest()) {
        return {position, rotation};
    }
    EyePose eye;
    eye.position = position + rotation * shake.offset;
    // Multiplied on the right, the roll turns about the eye's own forward axis, not the world's Z.
    eye.rotation = rotation * glm::angleAxis(glm::radians(shake.roll), Vec3(0.0f, 0.0f, 1.0f));
    return eye;
}

} // namespace platform::desktop
