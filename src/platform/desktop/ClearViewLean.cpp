/*
 * Slides the drawn image sideways to bring watched world points out from under the touch controls.
 * The game's probe supplies the points and the overlay layout the control rectangles; update
 * projects the points, tries a row of leans and eases lean_ toward the best one, and applied adds
 * lean_ to a view-projection. Update must be given the unleaned matrix, or the current lean would
 * be counted twice.
 */
#include "platform/desktop/ClearViewLean.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/World.h"
#include "platform/desktop/OverlayLayout.h"

namespace platform::desktop {

std::vector<Vec3> watchedPoints(const World& world, const WatchedPointProbe& probe) {
    std::vector<Vec3> points;
    if (!probe) {
        return points;
    }
    for (const GameObject* o : world.allObjects()) {
        if (o->activeInHierarchy() && !o->isDestroyed()) {
            if (const std::optional<Vec3> point = probe(*o)) {
                points.push_back(*point);
            }
        }
    }
    return points;
}

std::vector<ScreenArea> thumbAreas(const World& world, const OverlayLayout& layout) {
    std::vector<ScreenArea> areas;
    for (const GameObject* o : world.allObjects()) {
        // A widget as large as the screen is a panel, not something a thumb presses.
        if (!takesPointer(*o) || o->widget()->size.x >= kReferenceSize.x * 0.75f) {
            continue;
        }
        const OverlayRect r = displayedRect(*o, layout);
        // Maps 0..logical to -1..1: an edge a quarter of the way across lands at -0.5.
        areas.push_back({r.min() / layout.logical * 2.0f - 1.0f, r.max() / layout.logical * 2.0f - 1.0f});
    }
    return areas;
}

namespace {

// What the leaned image shows under a thumb, and what the lean pushes out of sight.
int coveredAt(float lean, const std::vector<Vec2>& onScreen, const std::vector<ScreenArea>& thumbs) {
    int covered = 0;
    for (const Vec2 p : onScreen) {
        const Vec2 at{p.x + lean, p.y};
        if (std::fabs(at.x) > 1.0f || std::fabs(at.y) > 1.0f) {
            // A point that was off screen before the lean costs nothing; one the lean itself
            // pushes off counts as covered.
            covered += std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.0f ? 1 : 0;
            continue;
        }
        for (const ScreenArea& thumb : thumbs) {
            const ScreenArea room{thumb.min - ClearViewLean::kMargin, thumb.max + ClearViewLean::kMargin};
            if (room.contains(at)) {
                ++covered;
                break;
            }
        }
    }
    return covered;
}

} // namespace

void ClearViewLean::update(const glm::mat4& viewProjection, const std::vector<Vec3>& watched,
                           const std::vector<ScreenArea>& thumbs, float seconds) {
    if (seconds < 0.0f || seconds > kLongestGap) {
        lean_ = 0.0f;
        return;
    }
    std::vector<Vec2> onScreen;
    onScreen.reserve(watched.size());
    for (const Vec3& point : watched) {
        const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
        // Points behind the eye have a w of zero or less, and dividing by it would put them at a
        // false place on screen.
        if (clip.w > 0.0f) {
            onScreen.push_back(Vec2(clip.x, clip.y) / clip.w);
        }
    }
    float wanted = 0.0f;
    int fewest = coveredAt(0.0f, onScreen, thumbs);
    const bool clearAsFramed = fewest == 0;
    // 0.6 / 0.05 gives 12 steps, so 13 leans from -0.4 to 0.2; rounding keeps a quotient just
    // under 12 from losing the last.
    const int steps = static_cast<int>(std::lround((kFurthestLeft + kFurthestRight) / kStep));
    for (int i = 0; i <= steps && !clearAsFramed; ++i) {
        const float lean = -kFurthestLeft + kStep * static_cast<float>(i);
        const int covered = coveredAt(lean, onScreen, thumbs);
        // Staying unleaned is the starting best, so a lean has to cover strictly fewer points to
        // displace it.
        if (covered < fewest || (covered == fewest && std::fabs(lean) < std::fabs(wanted))) {
            fewest = covered;
            wanted = lean;
        }
    }
    const float most = kPace * seconds;
    // At 60 frames a second this moves the image at most 0.01 a frame.
    lean_ += std::clamp(wanted - lean_, -most, most);
}

glm::mat4 ClearViewLean::applied(const glm::mat4& viewProjection) const {
    // Applied after projection, the shift is scaled by w and so comes out as exactly lean_ once
    // divided, whatever the depth.
    return glm::translate(glm::mat4(1.0f), Vec3(lean_, 0.0f, 0.0f)) * viewProjection;
}

} // namespace platform::desktop
