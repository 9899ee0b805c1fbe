#pragma once
// Whether two convex shapes overlap, worked out in closed form: the trigger
// pairs of a crowd number in the hundred thousands, and a general convex test
// costs microseconds each.
//
// A sphere is a point grown by its radius, a capsule a segment grown by its
// radius, and a box (as the physics world rounds it) a smaller box grown by a
// margin; two boxes meet as sharp boxes of their full size.
#include <cstdint>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace platform {

struct RoundedShape {
    enum class Core : std::uint8_t { Point, Segment, Box };
    Core core = Core::Point;
    glm::vec3 centre{0.0f};
    glm::vec3 halfAxis{0.0f}; // segment: from its middle to one end
    glm::mat3 basis{1.0f};    // box: its axes, as columns
    glm::vec3 half{0.0f};     // box: the core's half extents
    float radius = 0.0f;      // sphere and capsule radius, box margin
};

struct ShapeOverlap {
    bool touching = false;
    // From b towards a, along the closest points of the cores (or their centres
    // when the cores meet or for two boxes), and a point between the two shapes.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec3 point{0.0f};
};

// Shapes that just touch count as overlapping.
ShapeOverlap overlap(const RoundedShape& a, const RoundedShape& b);

} // namespace platform
