#pragma once
#include <cstdint>

namespace platform {

// One seedable source. The mapping to ranges is our own (not the standard
// library's distributions), so a seed gives the same numbers on every machine.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    std::uint32_t next();
    // [min, max): the upper bound is excluded; max <= min gives min.
    int range(int min, int max);
    // [min, max]: both bounds included.
    float range(float min, float max);
    // [0, 1].
    float value();

  private:
    std::uint64_t state_ = 0;
};

} // namespace platform
