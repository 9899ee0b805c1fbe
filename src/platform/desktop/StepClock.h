#pragma once

namespace platform::desktop {

// Turns the real time of drawn frames into fixed steps. A frame within a little of
// the step counts as exactly one, so a 60 Hz display steps once per drawn frame
// however its timer jitters; past a few steps the time is dropped, so after a stall
// the game slows for a moment instead of racing to catch up.
class StepClock {
  public:
    static constexpr double kSnap = 0.002;
    static constexpr int kMostSteps = 4;

    explicit StepClock(double step) : step_(step) {}
    // The steps to run for a frame that took `elapsed` seconds.
    int stepsFor(double elapsed);

  private:
    double step_;
    double owed_ = 0.0;
};

} // namespace platform::desktop
