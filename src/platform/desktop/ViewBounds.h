#pragma once
// What the camera cannot see: the test the renderer culls by.
#include <glm/mat4x4.hpp>

#include "platform/Math.h"

namespace platform::desktop {

// True when the box (lo..hi, in the space `toClip` takes to clip space) lies wholly
// beyond one side of the view: nothing of it can show, so it is not drawn.
bool boxOutsideView(const glm::mat4& toClip, Vec3 lo, Vec3 hi);

// An axis-aligned box that grows to hold what is added to it; empty at first.
struct Bounds {
    Vec3 min{1e30f};
    Vec3 max{-1e30f};
    void add(Vec3 point) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
    void add(const Bounds& other) {
        min = glm::min(min, other.min);
        max = glm::max(max, other.max);
    }
    bool empty() const { return min.x > max.x; }
};

} // namespace platform::desktop
