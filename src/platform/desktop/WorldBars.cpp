/*
 * Walks the world's objects, asks the probe for a health share, and turns each share it gets into
 * a bar rectangle in window pixels. headOf gives the world point, the matrix takes it to clip
 * space, and a bar with no part inside the window is dropped.
 */
#include "platform/desktop/WorldBars.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace platform::desktop {

// A look wins over a character mover. With a look centred at y 1, 2 high and scaled by 1.5, the
// top is (1 + 1) * 1.5 = 3 above the position.
Vec3 headOf(const GameObject& object) {
    const Transform& t = object.transform();
    float top = 2.0f;
    if (const Look* look = object.look()) {
        top = (look->center.y + 0.5f * std::fabs(look->size.y)) * std::fabs(t.lossyScale().y);
    } else if (const CharacterMover* mover = object.characterMover()) {
        top = mover->center.y + 0.5f * mover->height;
    }
    return t.position() + Vec3(0.0f, top, 0.0f);
}

std::vector<WorldBar> worldBars(const World& world, const glm::mat4& viewProjection, Vec2 screen,
                                float overlayScale, const HealthBarProbe& probe) {
    std::vector<WorldBar> bars;
    if (!probe) {
        return bars;
    }
    for (const GameObject* o : world.allObjects()) {
        if (!o->activeInHierarchy() || o->isDestroyed() || o->widget()) {
            continue;
        }
        const std::optional<float> share = probe(*o);
        if (!share) {
            continue;
        }
        const glm::vec4 clip =
            viewProjection * glm::vec4(headOf(*o) + Vec3(0.0f, kWorldBarClearance, 0.0f), 1.0f);
        if (clip.w <= 1e-4f) {
            continue; // behind the eye
        }
        const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
        // Maps -1..1 to pixels: 0.5 across a window 1000 wide gives (0.25 + 0.5) * 1000 = 750.
        const Vec2 at = (ndc * 0.5f + 0.5f) * screen;
        const Vec2 size = kWorldBarSize * overlayScale;
        WorldBar bar{at - Vec2(size.x * 0.5f, 0.0f), size, std::clamp(*share, 0.0f, 1.0f)};
        if (bar.min.x + size.x < 0.0f || bar.min.x > screen.x || bar.min.y + size.y < 0.0f ||
            bar.min.y > screen.y) {
            continue;
        }
        bars.push_back(bar);
    }
    return bars;
}

} // namespace platform::desktop
