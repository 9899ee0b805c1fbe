/*
 * Turns a burst's age into a list of coloured sparks, carrying nothing from one frame to the next,
 * so equal inputs give an equal list. BurstClock holds what must persist: when an object was first
 * asked about, and the seed it got then. For a new object ageOf has to run before seedOf, or the
 * seed comes back as 0.
 */
#include "platform/desktop/Particles.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace platform::desktop {

namespace {

// A small integer hash: the same seed always sprays the same way.
float unitFrom(std::uint32_t seed, std::uint32_t salt) {
    std::uint32_t h = seed * 0x9E3779B1u ^ (salt + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The low 24 bits are kept, which a float holds exactly; the result runs from 0 to 1, both
    // ends included.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

} // namespace

std::vector<Spark> burstAt(float age, float spread, glm::vec4 colour, std::uint32_t seed,
                           const BurstKind& kind) {
    std::vector<Spark> out;
    if (age < 0.0f || age >= kind.seconds || spread <= 0.0f) {
        return out;
    }
    if (age < kind.flashSeconds) {
        const float t = age / kind.flashSeconds;
        Spark flash;
        flash.isFlash = true;
        flash.size = spread * kind.flashSize * (0.6f + 0.8f * t);
        flash.colour = glm::vec4(glm::mix(Vec3(1.0f), Vec3(colour), 0.35f), colour.w * (1.0f - t) * 0.9f);
        out.push_back(flash);
    }
    const float life = age / kind.seconds;
    for (int i = 0; i < kSparksPerBurst; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Spread over a sphere, favouring the sides and up: a blow's spray.
        const float yaw = 6.2831853f * unitFrom(seed, 3 * n);
        const float rise = kind.rise * unitFrom(seed, 3 * n + 1) + kind.lowest;
        const float speed = spread * kind.speed * (3.0f + 3.5f * unitFrom(seed, 3 * n + 2));
        const Vec3 direction = glm::normalize(Vec3(std::cos(yaw), rise, std::sin(yaw) * kind.depth));
        Spark spark;
        // The fall is half of gravity times age squared: with gravity 7, a spark 0.2 s old has
        // dropped 0.14.
        spark.position = direction * speed * age - Vec3(0.0f, 0.5f * kind.gravity * age * age, 0.0f);
        spark.size = spread * kind.sparkSize * (1.0f - 0.6f * life);
        // The cooling ends at 1 / 1.6 = 0.625 of the life, 0.25 s into a default burst of 0.4 s;
        // after that the spark just fades.
        const Vec3 hot = glm::mix(kind.hot, Vec3(colour), std::min(1.0f, life * 1.6f));
        spark.colour = glm::vec4(hot, colour.w * (1.0f - life));
        out.push_back(spark);
    }
    return out;
}

float BurstClock::ageOf(const GameObject& object, double now) {
    for (const Seen& s : seen_) {
        if (s.object.get() == &object) {
            return static_cast<float>(now - s.since);
        }
    }
    seen_.push_back(Seen{ObjectRef(&object), now, nextSeed_++});
    return 0.0f;
}

std::uint32_t BurstClock::seedOf(const GameObject& object) const {
    for (const Seen& s : seen_) {
        if (s.object.get() == &object) {
            return s.seed;
        }
    }
    return 0;
}

void BurstClock::prune() {
    seen_.erase(
        std::remove_if(seen_.begin(), seen_.end(), [](const Seen& s) { return s.object.get() == nullptr; }),
        seen_.end());
}

} // namespace platform::desktop
