#pragma once
#include <cstdint>

namespace platform {

class Time {
  public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxDeltaTime = 0.1f;

    // Scaled frame time; the fixed step inside a physics tick.
    float deltaTime() const { return inPhysicsTick_ ? kFixedStep : deltaTime_; }
    float fixedDeltaTime() const { return kFixedStep; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    // Game time in seconds: the sum of scaled frame times.
    double time() const { return gameTime_; }
    double unscaledTime() const { return unscaledTime_; }
    std::uint64_t frameCount() const { return frame_; }

  private:
    friend class World;
    float deltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    double gameTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double physicsAccumulator_ = 0.0;
    std::uint64_t frame_ = 0;
    bool inPhysicsTick_ = false;
};

} // namespace platform
