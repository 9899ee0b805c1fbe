#pragma once
// Blob shadows: a soft dark patch on the ground under each animated figure,
// fading as the figure rises above it. Cheap enough for phone-class GPUs (one
// blended quad per figure) and readable where a shadow map would be blurred.
#include <vector>

#include "platform/Math.h"

namespace platform::desktop {

// A figure that casts a shadow: where its feet are (its object's origin),
// how much floor it covers and which way it faces.
struct ShadowCaster {
    Vec3 feet{0.0f};
    Vec2 footprint{0.7f}; // x across, y along its facing, metres
    float yaw = 0.0f;     // degrees
};

// A top surface a shadow can lie on, as a world box (planes are flat ones).
struct ShadowSurface {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
};

struct BlobShadow {
    Vec3 centre{0.0f}; // on the surface
    Vec2 size{1.0f};   // full extents on the ground
    float yaw = 0.0f;
    float strength = 1.0f; // 0..1: how dark, less the higher the figure
};

// How high above the surface a figure still casts a shadow.
constexpr float kShadowReach = 4.0f;

// The surface each figure stands or hovers over is the highest one under its
// feet that is not above them (a step's worth of slack); a figure over a pit
// or over nothing casts none.
std::vector<BlobShadow> placeBlobShadows(const std::vector<ShadowCaster>& casters,
                                         const std::vector<ShadowSurface>& surfaces);

} // namespace platform::desktop
