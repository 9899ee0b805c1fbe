#pragma once
#include <algorithm>

namespace fistfall {

// One frame tick's reading of a director's kill counter: the one rule by which
// every level director compares its counter with its fixed values.
// Two deaths in one frame can carry the counter past a value between two ticks;
// a step whose value was passed that way still runs, in the tick that passed it,
// so no border stays shut. A level's last value holds at that many kills or
// more, so a count carried past it can still end the level.
class KillSteps {
  public:
    // `counter` as it stands in this tick; `countHandled`, the count the
    // director's steps saw in its last tick, is moved on to it.
    KillSteps(int counter, int& countHandled) : previous_(countHandled), current_(counter) {
        countHandled = std::max(countHandled, counter);
    }
    // The counter stands at `value`, or went past it since the last tick.
    bool reached(int value) const { return current_ == value || (previous_ < value && value < current_); }
    // The last value of a level: once that many have fallen the level can end.
    bool atLeast(int value) const { return current_ >= value; }

  private:
    int previous_;
    int current_;
};

} // namespace fistfall
