/*
 * Builds the four unit meshes on the first request and hands out references to them. Each maker
 * appends position and normal pairs to a MeshData and joins them by index, so the order of the
 * indices decides which way a triangle faces. The solids are wound counter-clockwise seen from
 * outside.
 */
#include "platform/desktop/UnitShapes.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace platform::desktop {

namespace {

MeshData makeBox() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // u must not be parallel to n, or the cross product would be zero; the y faces therefore
        // take x instead.
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const std::uint32_t base = m.count();
        for (const Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
            m.vertex(0.5f * (n + c.x * u + c.y * v), n);
        }
        // Since v is n cross u, u cross v gives n back, which makes this corner order face outward
        // on all six sides.
        m.quad(base, base + 1, base + 2, base + 3);
    }
    return m;
}

MeshData makeSphere(int rings, int segments) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = static_cast<float>(r) / static_cast<float>(rings) * glm::pi<float>();
        // The last column repeats the first at a full turn, so row r starts at r * (segments + 1):
        // 25 vertices a row for 24 segments.
        for (int s = 0; s <= segments; ++s) {
            const float theta = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.vertex(0.5f * n, n);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // At the poles a whole row falls on one point, so one triangle of each quad there has
            // no area and draws nothing.
            m.quad(r * row + s, r * row + s + 1, (r + 1) * row + s + 1, (r + 1) * row + s);
        }
    }
    return m;
}

MeshData makeCylinder(int segments) {
    MeshData m;
    for (int s = 0; s <= segments; ++s) {
        const float theta = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
        const Vec3 n{std::cos(theta), 0.0f, std::sin(theta)};
        m.vertex(0.5f * n + Vec3(0, -0.5f, 0), n);
        m.vertex(0.5f * n + Vec3(0, 0.5f, 0), n);
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        m.quad(2 * s, 2 * s + 1, 2 * s + 3, 2 * s + 2); // counter-clockwise seen from outside
    }
    // The caps have their own vertices because their normals point along y, while the side's point
    // outward; sharing them would smear the light over the rim.
    for (const float y : {-0.5f, 0.5f}) {
        const Vec3 n{0.0f, y * 2.0f, 0.0f};
        const std::uint32_t centre = m.count();
        m.vertex(Vec3(0, y, 0), n);
        for (int s = 0; s <= segments; ++s) {
            const float theta = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
            m.vertex(Vec3(0.5f * std::cos(theta), y, 0.5f * std::sin(theta)), n);
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // Growing theta turns from x towards z, which is clockwise seen from above, so the top
            // cap swaps its two rim vertices.
            if (y > 0.0f) {
                m.indices.insert(m.indices.end(), {centre, centre + 2 + s, centre + 1 + s});
            } else {
                m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
            }
        }
    }
    return m;
}

MeshData makePlane() {
    MeshData m;
    const Vec3 n{0, 1, 0};
    for (const Vec2 c : {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)}) {
        m.vertex(Vec3(c.x, 0.0f, c.y), n);
    }
    // Seen from above these corners run clockwise, against the normal, so a plane has to be drawn
    // without back-face culling, as isTwoSided tells.
    m.quad(0, 1, 2, 3);
    return m;
}

} // namespace

const MeshData& unitShape(UnitShape shape) {
    // The order must match the UnitShape enumerators, which index this array.
    static const MeshData shapes[kUnitShapeCount] = {makeBox(), makeSphere(14, 24), makeCylinder(24),
                                                     makePlane()};
    return shapes[static_cast<int>(shape)];
}

} // namespace platform::desktop
