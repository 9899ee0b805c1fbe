#pragma once
// A small shake of the drawn view after a heavy blow: the eye is nudged along
// its own axes and rolled a touch, decaying to nothing within a third of a
// second. A pure function of game time since the kick (no randomness), so a
// run draws the same shake every time and a paused game holds it still.
// Drawing only: the camera's place in the game is not moved. Reduce motion
// turns it off altogether.
#include <cstdint>

#include "platform/Math.h"

namespace platform::desktop {

// What the shake does to the eye this frame.
struct ViewShake {
    Vec3 offset{0.0f}; // metres along the eye's right, up and forward
    float roll = 0.0f; // degrees about its view

    bool isRest() const { return offset == Vec3(0.0f) && roll == 0.0f; }
};

inline constexpr float kShakeSeconds = 0.3f;
inline constexpr float kShakeReach = 0.15f; // metres at full strength
inline constexpr float kShakeRoll = 1.0f;   // degrees at full strength

class CameraShake {
  public:
    // A blow of `strength` (0..1) at game time `now`: a stronger kick than what
    // is left of the last one starts the shake over; a weaker one is lost in it.
    void kick(float strength, double now);
    ViewShake at(double now) const;
    void setReduceMotion(bool on);
    bool reduceMotion() const { return reduceMotion_; }

  private:
    float strength_ = 0.0f;
    double since_ = 0.0;
    std::uint32_t kicks_ = 0; // each kick starts on its own phase
    bool reduceMotion_ = false;
    float envelope(double now) const;
};

// Where the eye is drawn from once shaken.
struct EyePose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
EyePose shakenEye(Vec3 position, const Quat& rotation, const ViewShake& shake);

} // namespace platform::desktop
