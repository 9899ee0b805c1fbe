#pragma once

namespace fistfall {

// Reads a director's kill counter once per frame tick. Two deaths in one frame
// can carry the counter past a value between two ticks; a step whose value was
// passed that way still runs, in the tick that passed it, so no border stays
// shut and no level is left unable to end.
class KillSteps {
  public:
    // The counter as the director reads it in this tick.
    void read(int counter) {
        previous_ = current_;
        current_ = counter;
    }
    // The counter stands at `value`, or went past it since the last tick.
    bool reached(int value) const { return current_ == value || (previous_ < value && value < current_); }
    // The last value of a level: once that many have fallen the level can end,
    // however many more a scene happened to hold.
    bool atLeast(int value) const { return current_ >= value; }
    // Back to a fresh level's start.
    void reset() { previous_ = current_ = 0; }

  private:
    int previous_ = 0;
    int current_ = 0;
};

} // namespace fistfall
