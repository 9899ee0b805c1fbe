#pragma once
// Hit effects drawn for objects whose look is a burst: a flash that swells and
// fades at the object's place and sparks flung out from it, falling as they
// fade. Each burst plays from the moment its object is first drawn and is a
// pure function of its age, so a paused game holds it still.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class GameObject;
}

namespace platform::desktop {

struct Spark {
    Vec3 position{0.0f}; // from the burst's centre, in its parent's axes, metres
    float size = 0.0f;   // edge length, metres
    glm::vec4 colour{1.0f};
    bool isFlash = false; // the round glow at the centre, drawn as a sphere
};

inline constexpr float kBurstSeconds = 0.4f;
inline constexpr int kSparksPerBurst = 12;

// How a burst sprays, as numbers: the defaults are a landed blow's round spray
// that falls as it fades.
struct BurstKind {
    float seconds = kBurstSeconds;
    float flashSeconds = 0.14f;
    float flashSize = 1.0f; // of a landed blow's
    float speed = 1.0f;     // of the sparks, against a landed blow's
    float depth = 0.6f;     // the spray's reach along z against its reach along x
    float lowest = -0.2f;   // the sparks rise from this up to `lowest + rise`, against their reach sideways
    float rise = 0.9f;
    float gravity = 7.0f;
    float sparkSize = 0.24f;           // of the spread
    glm::vec3 hot{1.0f, 0.97f, 0.85f}; // a spark's colour as it leaves, cooling to the burst's
};

// The flash and sparks `age` seconds into a burst `spread` metres across; none
// once it is over. `seed` varies the spray between bursts.
std::vector<Spark> burstAt(float age, float spread, glm::vec4 colour, std::uint32_t seed,
                           const BurstKind& kind = {});

// A burst drawn otherwise than its look says (a blow the guard took): its colour and kind.
struct BurstTell {
    glm::vec4 colour{1.0f};
    BurstKind kind;
};
using BurstTellProbe = std::function<std::optional<BurstTell>(const GameObject&)>;

// When each burst object was first drawn, by the game's clock, and its seed.
class BurstClock {
  public:
    // Seconds since `object` was first seen (0 the first time).
    float ageOf(const GameObject& object, double now);
    // The seed given to `object` when it was first seen; 0 for one never seen.
    std::uint32_t seedOf(const GameObject& object) const;
    // Forgets objects that are gone.
    void prune();
    std::size_t tracked() const { return seen_.size(); }

  private:
    struct Seen {
        ObjectRef object;
        double since;
        std::uint32_t seed;
    };
    std::vector<Seen> seen_;
    std::uint32_t nextSeed_ = 1;
};

} // namespace platform::desktop
