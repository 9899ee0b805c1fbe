#pragma once
// The shapes a look is drawn with, each filling the box from -0.5 to 0.5 on
// every axis it has (a plane lies flat, at y 0), as plain vertex data: the
// renderer uploads them once, and the static batches bake placed copies.
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace platform::desktop {

enum class UnitShape : int { Box, Sphere, Cylinder, Plane };
constexpr int kUnitShapeCount = 4;

struct MeshData {
    std::vector<float> vertices; // position xyz, normal xyz
    std::vector<std::uint32_t> indices;
    void vertex(Vec3 p, Vec3 n) { vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }
    std::uint32_t count() const { return static_cast<std::uint32_t>(vertices.size() / 6); }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
};

// Built once and kept: the same data every call.
const MeshData& unitShape(UnitShape shape);

// A plane is lit from both faces; the solids only from outside.
inline bool isTwoSided(UnitShape shape) {
    return shape == UnitShape::Plane;
}

} // namespace platform::desktop
