/*
 * Finds a walking route round rectangular pits on the ground plane. nextWaypoint widens each pit
 * by a margin, tests straight walks against the widened rectangles with crosses, and, when the
 * direct walk is blocked, runs a shortest-path search over the start, the goal and the corners
 * round the pits. It returns just the next point to head for and keeps nothing between calls, so a
 * moving player has to ask again.
 */
#include "app/GroundArea.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fistfall {

namespace {

using platform::Vec2;
using platform::Vec3;

constexpr float kPitMargin = 0.6f;    // keep this far from a pit's edge
// Measured from the pit itself, so corner nodes lie 0.4 outside the kept-out margin. For a pit
// from 0 to 2, walks stay out of -0.6 to 2.6 and turn at -1 and 3.
constexpr float kCornerMargin = 1.0f; // and round its corners this far out

} // namespace

GroundArea grown(const GroundArea& a, float by) {
    return GroundArea{a.minX - by, a.maxX + by, a.minZ - by, a.maxZ + by};
}

// The comparisons are strict: a point exactly on an edge is outside. The point's y holds the
// world's z.
bool inside(const GroundArea& a, Vec2 p) {
    return p.x > a.minX && p.x < a.maxX && p.y > a.minZ && p.y < a.maxZ;
}

// Clips the walk, as fractions 0 to 1 of its length, to the span inside the rectangle on each
// axis; it crosses if some length is left. With x and z both 0 to 2, a walk from (-1, 1) to (3, 1)
// is inside from 0.25 to 0.75, so it crosses.
bool crosses(const GroundArea& area, Vec2 a, Vec2 b) {
    float enter = 0.0f;
    float leave = 1.0f;
    const Vec2 d = b - a;
    const float lows[2] = {area.minX, area.minZ};
    const float highs[2] = {area.maxX, area.maxZ};
    for (int axis = 0; axis < 2; ++axis) {
        // A walk that hardly moves on this axis would divide by almost zero. It either stays
        // outside the rectangle's range throughout or is not limited by this axis.
        if (std::abs(d[axis]) < 1e-6f) {
            if (a[axis] <= lows[axis] || a[axis] >= highs[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (lows[axis] - a[axis]) / d[axis];
        float t1 = (highs[axis] - a[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Equality counts as a miss, so a walk that just touches a corner or ends on an edge is
        // allowed.
        if (enter >= leave) {
            return false;
        }
    }
    return true;
}

Vec3 nextWaypoint(const std::vector<GroundArea>& pits, Vec3 from, Vec3 goal) {
    std::vector<GroundArea> keepOut;
    for (const GroundArea& pit : pits) {
        keepOut.push_back(grown(pit, kPitMargin));
    }
    const Vec2 start = ground(from);
    Vec2 end = ground(goal);
    // A goal on a pit's margin is reached at the nearest point beside it.
    for (const GroundArea& area : keepOut) {
        // The goal leaves through the nearest side, 0.05 beyond it so that it no longer counts as
        // inside. In an area from 0 to 10 both ways, (1, 5) has distances 1, 9, 5, 5 and moves to
        // (-0.05, 5).
        if (inside(area, end)) {
            const float pushes[4] = {end.x - area.minX, area.maxX - end.x, end.y - area.minZ,
                                     area.maxZ - end.y};
            const int side = static_cast<int>(std::min_element(pushes, pushes + 4) - pushes);
            const float out = 0.05f;
            end = side == 0   ? Vec2(area.minX - out, end.y)
                  : side == 1 ? Vec2(area.maxX + out, end.y)
                  : side == 2 ? Vec2(end.x, area.minZ - out)
                              : Vec2(end.x, area.maxZ + out);
            goal = Vec3(end.x, goal.y, end.y);
        }
    }
    auto blocked = [&](Vec2 a, Vec2 b, bool fromStart) {
        return std::any_of(keepOut.begin(), keepOut.end(), [&](const GroundArea& area) {
            // A player already on a pit's margin may walk out of it.
            return !(fromStart && inside(area, a)) && crosses(area, a, b);
        });
    };
    if (!blocked(start, end, true)) {
        return goal;
    }
    // Node 0 is the start and node 1 the end; the search and the walk back below depend on these
    // places.
    std::vector<Vec2> nodes{start, end};
    for (const GroundArea& area : keepOut) {
        const GroundArea round = grown(area, kCornerMargin - kPitMargin);
        for (Vec2 corner : {Vec2(round.minX, round.minZ), Vec2(round.minX, round.maxZ),
                            Vec2(round.maxX, round.minZ), Vec2(round.maxX, round.maxZ)}) {
            // A corner that falls within another pit's margin is no place to stand, so it is left
            // out of the graph.
            if (std::none_of(keepOut.begin(), keepOut.end(),
                             [&](const GroundArea& a) { return inside(a, corner); })) {
                nodes.push_back(corner);
            }
        }
    }
    const std::size_t n = nodes.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    // The value n means "not reached from anywhere yet".
    std::vector<std::size_t> via(n, n);
    std::vector<bool> done(n, false);
    cost[0] = 0.0f;
    // Dijkstra's search with a plain scan: each round settles the cheapest open node, and it stops
    // early when no reachable node is left.
    for (std::size_t round = 0; round < n; ++round) {
        std::size_t u = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!done[i] && cost[i] < std::numeric_limits<float>::max() && (u == n || cost[i] < cost[u])) {
                u = i;
            }
        }
        if (u == n) {
            break;
        }
        done[u] = true;
        for (std::size_t v = 0; v < n; ++v) {
            if (done[v] || blocked(nodes[u], nodes[v], u == 0)) {
                continue;
            }
            const float c = cost[u] + glm::length(nodes[v] - nodes[u]);
            if (c < cost[v]) {
                cost[v] = c;
                via[v] = u;
            }
        }
    }
    if (via[1] == n) {
        return goal; // no way round: straight on
    }
    // The first node of the way that is not where the player already stands.
    std::vector<std::size_t> way;
    // Follows the links from the end back to the start, so the list is in reverse and is read
    // backwards below.
    for (std::size_t v = 1; v != 0; v = via[v]) {
        way.push_back(v);
    }
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        // A node within 0.3 counts as reached; otherwise a player standing at a corner would keep
        // being sent to it.
        if (glm::length(nodes[*it] - start) > 0.3f) {
            return Vec3(nodes[*it].x, from.y, nodes[*it].y);
        }
    }
    return goal;
}

} // namespace fistfall
