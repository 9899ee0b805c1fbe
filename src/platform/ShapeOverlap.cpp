/*
 * Tests whether two rounded shapes touch and gives a contact normal and point. A shape is a core
 * (point, segment or box) grown by a radius. For most pairs, closest finds the nearest points of
 * the two cores and overlap compares their distance with the sum of the radii. Two boxes go
 * through a separating axis test instead, which yields only yes or no, so their normal and point
 * come from the centres. The functions share no state.
 */
#include "platform/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace platform {
namespace {

using Core = RoundedShape::Core;
using glm::vec3;

// Points on the bare cores, in world space. The radii are left out here and applied in overlap.
struct Closest {
    vec3 onA;
    vec3 onB;
};

vec3 segmentStart(const RoundedShape& s) {
    return s.centre - s.halfAxis;
}

vec3 closestOnSegment(vec3 p, const RoundedShape& s) {
    const vec3 start = segmentStart(s);
    const vec3 d = 2.0f * s.halfAxis;
    const float length2 = glm::dot(d, d);
    // A segment of no length would divide by zero below. Both its ends are the centre.
    if (length2 <= 0.0f) {
        return s.centre;
    }
    return start + std::clamp(glm::dot(p - start, d) / length2, 0.0f, 1.0f) * d;
}

Closest segmentSegment(const RoundedShape& a, const RoundedShape& b) {
    const vec3 p1 = segmentStart(a);
    const vec3 p2 = segmentStart(b);
    const vec3 d1 = 2.0f * a.halfAxis;
    const vec3 d2 = 2.0f * b.halfAxis;
    const vec3 r = p1 - p2;
    const float aa = glm::dot(d1, d1);
    const float ee = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (aa <= 0.0f && ee <= 0.0f) {
        return {p1, p2};
    }
    // With the first segment a mere point, s stays 0 and only t is solved.
    if (aa <= 0.0f) {
        t = std::clamp(f / ee, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (ee <= 0.0f) {
            s = std::clamp(-c / aa, 0.0f, 1.0f);
        } else {
            const float bb = glm::dot(d1, d2);
            const float denominator = aa * ee - bb * bb;
            // Parallel segments: any s will do; start from the first one's start.
            s = denominator > 0.0f ? std::clamp((bb * f - c * ee) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (bb * s + f) / ee;
            // Clamping t makes the s found for the endless line stale, so s is solved again for
            // that end. With a from (0,0) to (4,0) and b from (1,1) to (3,3), s is 0 and t is
            // -0.5; t becomes 0 and s becomes 4 / 16 = 0.25, the point (1,0) below b's start.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / aa, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((bb - c) / aa, 0.0f, 1.0f);
            }
        }
    }
    return {p1 + d1 * s, p2 + d2 * t};
}

// The transpose serves as the inverse of the basis, which holds only while its axes are
// orthonormal. A point inside the box comes back as itself, at distance zero.
vec3 closestOnBox(vec3 p, const RoundedShape& box) {
    const vec3 local = glm::transpose(box.basis) * (p - box.centre);
    return box.centre + box.basis * glm::clamp(local, -box.half, box.half);
}

float outside2(vec3 local, vec3 half) {
    const vec3 clamped = glm::clamp(local, -half, half);
    const vec3 d = local - clamped;
    return glm::dot(d, d);
}

// The squared distance from the segment to the box is convex and piecewise
// quadratic in the segment's parameter, with a new piece wherever the segment
// crosses a face plane: minimise each piece exactly.
Closest segmentBox(const RoundedShape& segment, const RoundedShape& box) {
    const glm::mat3 toLocal = glm::transpose(box.basis);
    const vec3 p0 = toLocal * (segmentStart(segment) - box.centre);
    const vec3 d = toLocal * (2.0f * segment.halfAxis);
    const vec3 h = box.half;
    // Room for both ends and at most two face planes on each of three axes.
    float breaks[8] = {0.0f, 1.0f};
    int count = 2;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to these faces never crosses them, and the division below would fail.
        if (d[i] == 0.0f) {
            continue;
        }
        for (const float plane : {-h[i], h[i]}) {
            const float t = (plane - p0[i]) / d[i];
            if (t > 0.0f && t < 1.0f) {
                breaks[count++] = t;
            }
        }
    }
    for (int i = 1; i < count; ++i) { // a handful of values: insertion sort
        for (int j = i; j > 0 && breaks[j] < breaks[j - 1]; --j) {
            std::swap(breaks[j], breaks[j - 1]);
        }
    }
    float bestT = 0.0f;
    float best = outside2(p0, h);
    for (int k = 0; k + 1 < count; ++k) {
        const float lo = breaks[k];
        const float hi = breaks[k + 1];
        const vec3 middle = p0 + d * (0.5f * (lo + hi));
        float quadratic = 0.0f;
        float linear = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // No break lies within a piece, so its middle tells which side of the box the whole
            // piece is on. NAN marks an axis between its two faces, which adds no distance.
            const float plane = middle[i] > h[i] ? h[i] : (middle[i] < -h[i] ? -h[i] : NAN);
            if (!std::isnan(plane)) {
                quadratic += d[i] * d[i];
                linear += 2.0f * d[i] * (p0[i] - plane);
            }
        }
        // The minimum is where the derivative is zero. On one axis with h = 1, p0 = -3 and d = 4,
        // the first piece is 0 to 0.5, quadratic is 16 and linear is -16, so t = 16 / 32 = 0.5,
        // where the segment meets the face. With no quadratic term the distance is constant and lo
        // will do.
        const float t = quadratic > 0.0f ? std::clamp(-linear / (2.0f * quadratic), lo, hi) : lo;
        for (const float candidate : {t, hi}) {
            const float distance2 = outside2(p0 + d * candidate, h);
            if (distance2 < best) {
                best = distance2;
                bestT = candidate;
            }
        }
    }
    const vec3 local = p0 + d * bestT;
    return {box.centre + box.basis * local, box.centre + box.basis * glm::clamp(local, -h, h)};
}

Closest closest(const RoundedShape& a, const RoundedShape& b) {
    const auto swapped = [](Closest c) { return Closest{c.onB, c.onA}; };
    switch (a.core) {
    case Core::Point:
        switch (b.core) {
        case Core::Point:
            return {a.centre, b.centre};
        case Core::Segment:
            return {a.centre, closestOnSegment(a.centre, b)};
        case Core::Box:
            return {a.centre, closestOnBox(a.centre, b)};
        }
        break;
    case Core::Segment:
        switch (b.core) {
        case Core::Point:
            return {closestOnSegment(b.centre, a), b.centre};
        case Core::Segment:
            return segmentSegment(a, b);
        case Core::Box:
            return segmentBox(a, b);
        }
        break;
    case Core::Box:
        switch (b.core) {
        case Core::Point:
            return {closestOnBox(b.centre, a), b.centre};
        case Core::Segment:
            // segmentBox puts the segment's point first, so the pair is turned round to keep onA
            // on a.
            return swapped(segmentBox(b, a));
        case Core::Box:
            break; // boxes meet by their faces and edges: see boxesMeet
        }
        break;
    }
    return {a.centre, b.centre};
}

// Separating axes of two sharp boxes: their six face normals and nine edge
// crossings. The small allowance keeps near-parallel edges from making an axis
// of nothing.
bool boxesMeet(const RoundedShape& a, const RoundedShape& b) {
    constexpr float kParallel = 1e-6f;
    // The radius widens the box on every side, and its corners stay sharp.
    const vec3 ea = a.half + vec3(a.radius);
    const vec3 eb = b.half + vec3(b.radius);
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.basis[i], b.basis[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    }
    const vec3 apart = b.centre - a.centre;
    const float t[3] = {glm::dot(apart, a.basis[0]), glm::dot(apart, a.basis[1]),
                        glm::dot(apart, a.basis[2])};
    // Aligned boxes of half size 1 with centres 2.5 apart on x part here, as 2.5 exceeds 1 + 1 and
    // the tiny allowance.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2]) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(along) > ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j]) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The axis is a's edge i crossed with b's edge j. It is perpendicular to both, so only
            // the other two extents of each box count. It isn't normalised, since its length
            // scales both sides alike.
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

// Unit direction from b to a, or straight up when the centres practically coincide.
vec3 centreToCentre(const RoundedShape& a, const RoundedShape& b) {
    const vec3 d = a.centre - b.centre;
    const float length2 = glm::dot(d, d);
    return length2 > 1e-12f ? d / std::sqrt(length2) : vec3(0.0f, 1.0f, 0.0f);
}

} // namespace

ShapeOverlap overlap(const RoundedShape& a, const RoundedShape& b) {
    ShapeOverlap result;
    if (a.core == Core::Box && b.core == Core::Box) {
        result.touching = boxesMeet(a, b);
        result.normal = centreToCentre(a, b);
        result.point = 0.5f * (a.centre + b.centre);
        return result;
    }
    const Closest c = closest(a, b);
    const vec3 apart = c.onA - c.onB;
    const float distance2 = glm::dot(apart, apart);
    const float reach = a.radius + b.radius;
    result.touching = distance2 <= reach * reach;
    // The normal points from b towards a. Cores that meet or cross give no direction, so the
    // centres supply one.
    result.normal = distance2 > 1e-12f ? apart / std::sqrt(distance2) : centreToCentre(a, b);
    // Midway between the two surfaces along the normal. With radii of 1 and cores at x = 1.5 (a)
    // and 0 (b), the surfaces are at 0.5 and 1, and the point is at 0.75.
    result.point = 0.5f * ((c.onA - result.normal * a.radius) + (c.onB + result.normal * b.radius));
    return result;
}

} // namespace platform
