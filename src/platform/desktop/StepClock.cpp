/*
 * Banks each frame's time in owed_ and pays it out in whole steps, carrying the remainder to the
 * next call.
 */
#include "platform/desktop/StepClock.h"

#include <algorithm>
#include <cmath>

namespace platform::desktop {

int StepClock::stepsFor(double elapsed) {
    if (std::abs(elapsed - step_) < kSnap) {
        elapsed = step_;
    }
    owed_ += std::max(elapsed, 0.0);
    // The tiny addition stops rounding from losing a step when owed_ sits a hair under a whole
    // multiple.
    const int steps = std::min(static_cast<int>((owed_ + 1e-9) / step_), kMostSteps);
    owed_ = steps == kMostSteps ? 0.0 : std::max(owed_ - steps * step_, 0.0);
    return steps;
}

} // namespace platform::desktop
