#include "platform/desktop/Shadows.h"

#include <algorithm>

namespace platform::desktop {

namespace {
constexpr float kStepSlack = 0.3f;    // feet sunk this far into a surface still stand on it
constexpr float kShadowGrowth = 1.4f; // the patch is wider than the figure
} // namespace

std::vector<BlobShadow> placeBlobShadows(const std::vector<ShadowCaster>& casters,
                                         const std::vector<ShadowSurface>& surfaces) {
    std::vector<BlobShadow> shadows;
    shadows.reserve(casters.size());
    for (const ShadowCaster& caster : casters) {
        const Vec3 feet = caster.feet;
        bool found = false;
        float top = 0.0f;
        for (const ShadowSurface& s : surfaces) {
            if (feet.x < s.min.x || feet.x > s.max.x || feet.z < s.min.z || feet.z > s.max.z) {
                continue;
            }
            if (s.max.y > feet.y + kStepSlack) {
                continue; // a roof or a wall top above the figure
            }
            if (!found || s.max.y > top) {
                top = s.max.y;
                found = true;
            }
        }
        if (!found) {
            continue;
        }
        const float height = std::max(feet.y - top, 0.0f);
        const float strength = 1.0f - height / kShadowReach;
        if (strength <= 0.0f) {
            continue;
        }
        const float spread = 1.0f + 0.35f * height; // a higher figure's shadow is wider and softer
        shadows.push_back(BlobShadow{Vec3(feet.x, top, feet.z), caster.footprint * kShadowGrowth * spread,
                                     caster.yaw, strength});
    }
    return shadows;
}

} // namespace platform::desktop
