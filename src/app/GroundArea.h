#pragma once
#include <vector>

#include "platform/Math.h"

namespace fistfall {

// A rectangle on the ground, in x and z.
struct GroundArea {
    float minX, maxX, minZ, maxZ;
};

inline platform::Vec2 ground(platform::Vec3 p) {
    return {p.x, p.z};
}

GroundArea grown(const GroundArea& area, float by);
bool inside(const GroundArea& area, platform::Vec2 point);
// Whether the straight walk from a to b crosses the rectangle.
bool crosses(const GroundArea& area, platform::Vec2 a, platform::Vec2 b);
// Where to head next on the way from `from` to `goal` round the pits: the shortest way
// through a small graph of the start, the goal and each pit's corners, kept to the walks
// that cross no pit. Heights are kept as `from` and `goal` give them.
platform::Vec3 nextWaypoint(const std::vector<GroundArea>& pits, platform::Vec3 from, platform::Vec3 goal);

} // namespace fistfall
