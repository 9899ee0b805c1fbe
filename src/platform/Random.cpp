/*
 * Steps a 64-bit state and scrambles it into 32 bits, from which ranges and fractions are scaled,
 * so results depend on the seed and the order of draws.
 */
#include "platform/Random.h"

namespace platform {

void Random::setSeed(std::uint64_t seed) {
    state_ = seed * 0x9E3779B97F4A7C15ull + 0xD1B54A32D192ED03ull;
}

// splitmix64: small, fast, and well distributed.
std::uint32_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

int Random::range(int min, int max) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (max <= min) {
        return min;
    }
    // Widened to 64 bits because max - min can overflow int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min +
                            static_cast<std::int64_t>((static_cast<std::uint64_t>(next()) * span) >> 32));
}

float Random::value() {
    return static_cast<float>(next() / 4294967295.0);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

} // namespace platform
