#!/usr/bin/env python3
"""Builds the game's character models: rigged, skinned low-poly figures with
keyframed clips, written as glTF 2.0 binary files under assets/models/, plus
the state table (assets/models/animation-states.json) that says which
animator parameter plays which clip.

Plain Python 3, no packages: run `python3 scripts/models/make_models.py` from
the repository root. The output is deterministic, so a rerun without changes
leaves the files byte for byte as they were.

Coordinates are the game's: metres, Y up, +Z forward, +X the figure's right.
Every joint's rest rotation is the identity, so a clip's rotation is the
turn away from the bind pose (arms and legs hanging straight down).
Rotations are Euler degrees about X, then Y... composed as the engine does
(Y * X * Z). A positive angle about X swings a hanging limb backward, a
negative one forward; a positive angle about Z swings a right limb outward.
"""
import json
import math
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "models")

# --- small maths -------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(dot(a, a))
    return mul(a, 1.0 / length) if length > 1e-9 else (0.0, 1.0, 0.0)


def quat_axis(axis, degrees):
    half = math.radians(degrees) * 0.5
    s = math.sin(half)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(half))  # x, y, z, w


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by - ax * bz + ay * bw + az * bx,
        aw * bz + ax * by - ay * bx + az * bw,
        aw * bw - ax * bx - ay * by - az * bz,
    )


def quat_euler(e):
    """Euler degrees (x, y, z) as the engine applies them: Ry * Rx * Rz."""
    q = quat_mul(quat_axis((0, 1, 0), e[1]), quat_axis((1, 0, 0), e[0]))
    q = quat_mul(q, quat_axis((0, 0, 1), e[2]))
    return tuple(round(c, 6) for c in q)


def r6(v):
    return tuple(round(c, 6) for c in v)


# --- meshes ------------------------------------------------------------------


class Mesh:
    """Flat-shaded triangles; each vertex carries a colour (alpha 1: takes the
    look's tint, 0: keeps its colour) and up to two joint influences."""

    def __init__(self):
        self.positions, self.normals, self.colours = [], [], []
        self.joints, self.weights, self.indices = [], [], []

    def triangle(self, a, b, c, colour, influence):
        n = norm(cross(sub(b, a), sub(c, a)))
        base = len(self.positions)
        for p in (a, b, c):
            self.positions.append(r6(p))
            self.normals.append(r6(n))
            self.colours.append(colour)
            joints, weights = influence(p)
            self.joints.append(joints)
            self.weights.append(weights)
        self.indices.extend([base, base + 1, base + 2])

    def quad(self, a, b, c, d, colour, influence):
        # Four corners shared by both halves: a flat face needs no more.
        n = norm(add(cross(sub(b, a), sub(c, a)), cross(sub(c, a), sub(d, a))))
        base = len(self.positions)
        for p in (a, b, c, d):
            self.positions.append(r6(p))
            self.normals.append(r6(n))
            self.colours.append(colour)
            joints, weights = influence(p)
            self.joints.append(joints)
            self.weights.append(weights)
        self.indices.extend([base, base + 1, base + 2, base, base + 2, base + 3])


def rigid(joint):
    return lambda p: ((joint, 0, 0, 0), (1.0, 0.0, 0.0, 0.0))


def blended(joint, parent, start, direction, length):
    """Vertices near the segment's start share their weight with the parent
    joint, so a bend at the joint stretches the skin instead of tearing it."""

    def influence(p):
        t = dot(sub(p, start), direction) / max(length, 1e-6)
        w = 0.5 + 0.5 * min(max(t / 0.25, 0.0), 1.0)
        if parent is None or w >= 0.999:
            return ((joint, 0, 0, 0), (1.0, 0.0, 0.0, 0.0))
        return ((joint, parent, 0, 0), (round(w, 4), round(1.0 - w, 4), 0.0, 0.0))

    return influence


def frame_for(direction):
    d = norm(direction)
    helper = (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (1.0, 0.0, 0.0)
    u = norm(cross(helper, d))
    v = cross(d, u)
    return d, u, v


def prism(mesh, a, b, ra, rb, colour, influence, sides=6):
    """A tapered prism from a to b: limbs, necks, tails, shafts."""
    d, u, v = frame_for(sub(b, a))
    ring_a, ring_b = [], []
    for i in range(sides):
        ang = 2 * math.pi * (i + 0.5) / sides
        off = add(mul(u, math.cos(ang)), mul(v, math.sin(ang)))
        ring_a.append(add(a, mul(off, ra)))
        ring_b.append(add(b, mul(off, rb)))
    for i in range(sides):
        j = (i + 1) % sides
        mesh.quad(ring_a[i], ring_a[j], ring_b[j], ring_b[i], colour, influence)
    for i in range(1, sides - 1):
        mesh.triangle(ring_a[0], ring_a[i + 1], ring_a[i], colour, influence)
        mesh.triangle(ring_b[0], ring_b[i], ring_b[i + 1], colour, influence)


def box(mesh, centre, size, colour, influence, taper=1.0):
    """A box; `taper` scales its top face (x and z) for shoulders and snouts."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    c = centre

    def corner(sx, sy, sz):
        k = taper if sy > 0 else 1.0
        return (c[0] + sx * hx * k, c[1] + sy * hy, c[2] + sz * hz * k)

    p = {(sx, sy, sz): corner(sx, sy, sz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)}
    faces = [
        ((1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)),
        ((-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)),
        ((-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)),
        ((-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)),
        ((1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)),
        ((-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)),
    ]
    for f in faces:
        mesh.quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]], colour, influence)


def ball(mesh, centre, radii, colour, influence, rings=4, segments=6):
    """A low-poly ellipsoid: heads, fists, rocks."""

    def point(r, s):
        phi = math.pi * r / rings
        theta = 2 * math.pi * s / segments
        return (
            centre[0] + radii[0] * math.sin(phi) * math.cos(theta),
            centre[1] + radii[1] * math.cos(phi),
            centre[2] + radii[2] * math.sin(phi) * math.sin(theta),
        )

    for r in range(rings):
        for s in range(segments):
            a, b = point(r, s), point(r, s + 1)
            c, d = point(r + 1, s + 1), point(r + 1, s)
            if r == 0:
                mesh.triangle(a, c, d, colour, influence)
            elif r == rings - 1:
                mesh.triangle(a, b, d, colour, influence)
            else:
                mesh.quad(a, b, c, d, colour, influence)


# --- skeletons ---------------------------------------------------------------


class Skeleton:
    def __init__(self):
        self.names, self.parents, self.positions = [], [], []

    def joint(self, name, parent, position):
        self.names.append(name)
        self.parents.append(self.names.index(parent) if parent else -1)
        self.positions.append(position)
        return len(self.names) - 1

    def index(self, name):
        return self.names.index(name)

    def at(self, name):
        return self.positions[self.index(name)]

    def limb(self, mesh, name, child, ra, rb, colour, extend=0.0, start_pad=0.0):
        j = self.index(name)
        a, b = self.at(name), self.at(child)
        d = norm(sub(b, a))
        a2 = sub(a, mul(d, start_pad))
        b2 = add(b, mul(d, extend))
        parent = self.parents[j] if self.parents[j] >= 0 else None
        prism(mesh, a2, b2, ra, rb, colour, blended(j, parent, a, d, math.sqrt(dot(sub(b, a), sub(b, a)))))


def humanoid(scale=1.0, bulk=1.0):
    s = Skeleton()
    S = lambda x, y, z: (x * scale * bulk, y * scale, z * scale)  # noqa: E731
    s.joint("hips", None, S(0, 0.95, 0))
    s.joint("spine", "hips", S(0, 1.12, 0))
    s.joint("chest", "spine", S(0, 1.32, 0))
    s.joint("head", "chest", S(0, 1.55, 0))
    for side, x in (("L", -1), ("R", 1)):
        s.joint("upperArm" + side, "chest", S(0.28 * x, 1.46, 0))
        s.joint("foreArm" + side, "upperArm" + side, S(0.3 * x, 1.18, 0))
        s.joint("hand" + side, "foreArm" + side, S(0.31 * x, 0.93, 0))
        s.joint("thigh" + side, "hips", S(0.12 * x, 0.92, 0))
        s.joint("shin" + side, "thigh" + side, S(0.12 * x, 0.5, 0))
        s.joint("foot" + side, "shin" + side, S(0.12 * x, 0.1, 0))
    return s


def humanoid_mesh(s, palette, scale=1.0, bulk=1.0, head_size=1.0, big_fists=False, hair=True, bare_arms=False, gear=None):
    m = Mesh()
    k = scale
    w = scale * bulk
    skin, shirt, trousers = palette["skin"], palette["shirt"], palette["trousers"]
    shoes, hair_colour = palette["shoes"], palette["hair"]
    hips, spine, chest, head = (s.index(n) for n in ("hips", "spine", "chest", "head"))
    box(m, (0, 0.93 * k, 0), (0.42 * w, 0.2 * k, 0.26 * w), trousers, rigid(hips))
    box(m, (0, 1.12 * k, 0), (0.4 * w, 0.24 * k, 0.26 * w), shirt, rigid(spine), taper=1.08)
    box(m, (0, 1.37 * k, 0.01 * k), (0.48 * w, 0.3 * k, 0.3 * w), shirt, rigid(chest), taper=1.1)
    prism(m, (0, 1.48 * k, 0), (0, 1.6 * k, 0), 0.065 * w, 0.065 * w, skin, rigid(head))
    hr = 0.14 * k * head_size
    hc = (0, 1.6 * k + hr, 0.01 * k)
    ball(m, hc, (hr * 0.92, hr, hr), skin, rigid(head), rings=5, segments=8)
    if hair:
        box(m, add(hc, (0, hr * 0.55, -hr * 0.12)), (hr * 1.9, hr * 0.7, hr * 1.85), hair_colour, rigid(head))
    # Eyes and nose give the figure a front at a glance.
    for x in (-1, 1):
        box(m, add(hc, (x * hr * 0.38, hr * 0.12, hr * 0.9)), (hr * 0.2, hr * 0.16, hr * 0.1), (0.08, 0.08, 0.1, 0.0), rigid(head))
    box(m, add(hc, (0, -hr * 0.15, hr * 0.98)), (hr * 0.22, hr * 0.3, hr * 0.25), skin, rigid(head))
    for side in ("L", "R"):
        s.limb(m, "upperArm" + side, "foreArm" + side, 0.095 * w, 0.08 * w, skin if bare_arms else shirt, start_pad=0.05 * k)
        s.limb(m, "foreArm" + side, "hand" + side, 0.075 * w, 0.062 * w, skin, start_pad=0.02 * k)
        hand = s.index("hand" + side)
        fist = 0.1 if big_fists else 0.072
        ball(m, add(s.at("hand" + side), (0, -0.05 * k, 0)), (fist * w, fist * 1.1 * k, fist * w), skin if not big_fists else palette["fists"], rigid(hand))
        s.limb(m, "thigh" + side, "shin" + side, 0.115 * w, 0.092 * w, trousers, start_pad=0.04 * k)
        s.limb(m, "shin" + side, "foot" + side, 0.088 * w, 0.07 * w, trousers, start_pad=0.02 * k)
        foot = s.index("foot" + side)
        fp = s.at("foot" + side)
        box(m, (fp[0], 0.05 * k, fp[2] + 0.05 * k), (0.15 * w, 0.1 * k, 0.3 * k), shoes, rigid(foot))
    if gear:
        gear(m, s, k, w, hc, hr)
    return m


def brute_gear(m, s, k, w, hc, hr):
    """The pier's brute: iron on the shoulders and wrists, a docker's belt and
    harness over a bare chest, a beard; nothing a thug wears."""
    iron, leather, brass, beard = (0.32, 0.32, 0.35, 0.0), (0.3, 0.19, 0.12, 0.0), (0.85, 0.68, 0.25, 0.0), (0.12, 0.08, 0.06, 0.0)
    hips, chest, head = (s.index(n) for n in ("hips", "chest", "head"))
    for side, x in (("L", -1), ("R", 1)):
        shoulder = s.at("upperArm" + side)
        box(m, add(shoulder, (x * 0.04 * w, 0.06 * k, 0)), (0.26 * w, 0.12 * k, 0.3 * w), iron, rigid(s.index("upperArm" + side)), taper=0.8)
        wrist = s.at("hand" + side)
        prism(m, add(wrist, (0, 0.14 * k, 0)), add(wrist, (0, 0.05 * k, 0)), 0.085 * w, 0.085 * w, iron, rigid(s.index("foreArm" + side)), sides=6)
        # harness straps from each shoulder to the opposite hip
        a = (x * 0.17 * w, 1.48 * k, 0.16 * w)
        b = (-x * 0.12 * w, 1.02 * k, 0.15 * w)
        prism(m, a, b, 0.03 * w, 0.03 * w, leather, rigid(chest), sides=4)
    box(m, (0, 1.0 * k, 0), (0.46 * w, 0.09 * k, 0.3 * w), leather, rigid(hips))
    box(m, (0, 1.0 * k, 0.155 * w), (0.09 * w, 0.07 * k, 0.02 * w), brass, rigid(hips))
    box(m, add(hc, (0, -hr * 0.62, hr * 0.55)), (hr * 1.2, hr * 0.75, hr * 0.7), beard, rigid(head), taper=0.7)


def captain_gear(m, s, k, w, hc, hr):
    """Voss on his mount: a captain's hat and the tails of a long coat."""
    navy, braid = (0.1, 0.12, 0.2, 0.0), (0.85, 0.68, 0.25, 0.0)
    head, hips = s.index("head"), s.index("hips")
    box(m, add(hc, (0, hr * 0.75, 0)), (hr * 2.6, hr * 0.16, hr * 2.2), navy, rigid(head))
    box(m, add(hc, (0, hr * 1.15, -hr * 0.05)), (hr * 1.7, hr * 0.7, hr * 1.6), navy, rigid(head), taper=0.85)
    box(m, add(hc, (0, hr * 0.9, hr * 0.8)), (hr * 1.6, hr * 0.12, hr * 0.08), braid, rigid(head))
    box(m, (0, 0.78 * k, -0.12 * w), (0.44 * w, 0.42 * k, 0.06 * w), navy, rigid(hips))


def quadruped(height, length, width, wings=False, neck_rise=0.18):
    s = Skeleton()
    h, l, w = height, length, width
    s.joint("body", None, (0, h, -0.1 * l))
    s.joint("chest", "body", (0, h + 0.02 * h, 0.35 * l))
    s.joint("neck", "chest", (0, h + 0.15 * h, 0.5 * l))
    s.joint("head", "neck", (0, h + neck_rise * h + 0.25 * h, 0.62 * l))
    s.joint("jaw", "head", (0, h + neck_rise * h + 0.15 * h, 0.7 * l))
    s.joint("tail", "body", (0, h + 0.05 * h, -0.5 * l))
    for side, x in (("L", -1), ("R", 1)):
        for end, z, parent in (("front", 0.35, "chest"), ("back", -0.42, "body")):
            s.joint(end + "Leg" + side, parent, (x * w * 0.38, h - 0.05 * h, z * l))
            s.joint(end + "Shin" + side, end + "Leg" + side, (x * w * 0.38, h * 0.48, z * l))
            s.joint(end + "Paw" + side, end + "Shin" + side, (x * w * 0.38, h * 0.06, z * l))
        if wings:
            s.joint("wing" + side, "chest", (x * w * 0.45, h + 0.2 * h, 0.25 * l))
            s.joint("wingTip" + side, "wing" + side, (x * (w * 0.45 + 1.4 * h), h + 0.3 * h, 0.15 * l))
    return s


def quadruped_mesh(s, palette, height, length, width, snout=0.25, horns=False, ears=True, wings=False, mane=False, saddle=False):
    m = Mesh()
    h, l, w = height, length, width
    coat, belly, dark = palette["coat"], palette["belly"], palette["dark"]
    body, chest, neck, head, jaw, tail = (s.index(n) for n in ("body", "chest", "neck", "head", "jaw", "tail"))
    box(m, (0, h + 0.03 * h, -0.15 * l), (w * 0.85, h * 0.42, l * 0.6), coat, rigid(body), taper=0.9)
    box(m, (0, h + 0.06 * h, 0.3 * l), (w, h * 0.5, l * 0.38), coat, rigid(chest), taper=0.92)
    box(m, (0, h - 0.2 * h, 0.05 * l), (w * 0.7, h * 0.12, l * 0.7), belly, rigid(body))
    s_neck, s_head = s.at("neck"), s.at("head")
    prism(m, sub(s_neck, (0, 0.05 * h, 0.05 * l)), s_head, w * 0.28, w * 0.24, coat, rigid(neck), sides=6)
    if mane:
        box(m, add(s_neck, (0, 0.12 * h, 0)), (w * 0.3, h * 0.35, l * 0.22), dark, rigid(neck))
    hw = w * 0.32
    box(m, add(s_head, (0, 0.02 * h, 0.02 * l)), (hw * 2, h * 0.3, l * 0.16), coat, rigid(head))
    box(m, add(s_head, (0, -0.02 * h, 0.1 * l + snout * l * 0.5)), (hw * 1.3, h * 0.16, snout * l), coat, rigid(head), taper=0.9)
    box(m, add(s_head, (0, 0.0, 0.1 * l + snout * l)), (hw * 0.7, h * 0.09, 0.04 * l), dark, rigid(head))
    jp = s.at("jaw")
    box(m, add(jp, (0, -0.03 * h, snout * l * 0.45)), (hw * 1.1, h * 0.07, snout * l * 0.9), belly, rigid(jaw))
    for x in (-1, 1):
        box(m, add(s_head, (x * hw * 0.75, 0.08 * h, 0.09 * l)), (hw * 0.25, h * 0.06, 0.02 * l), (0.05, 0.05, 0.05, 0.0), rigid(head))
        if ears:
            box(m, add(s_head, (x * hw * 0.7, 0.2 * h, -0.02 * l)), (hw * 0.4, h * 0.18, 0.04 * l), dark, rigid(head), taper=0.4)
        if horns:
            a = add(s_head, (x * hw * 0.9, 0.12 * h, 0.02 * l))
            prism(m, a, add(a, (x * w * 0.45, 0.22 * h, 0.15 * l)), 0.05 * w, 0.012 * w, (0.92, 0.9, 0.8, 0.0), rigid(head), sides=5)
    st = s.at("tail")
    prism(m, st, add(st, (0, -0.25 * h, -0.35 * l)), w * 0.1, w * 0.04, dark, rigid(tail), sides=5)
    if saddle:
        # A rider's saddle and its bright cloth: the mount reads as ridden, on the ground and in the air.
        box(m, (0, h + 0.25 * h, 0.02 * l), (w * 0.7, h * 0.12, l * 0.22), (0.3, 0.18, 0.1, 0.0), rigid(body))
        box(m, (0, h + 0.16 * h, 0.02 * l), (w * 1.02, h * 0.34, l * 0.3), (0.75, 0.62, 0.2, 0.0), rigid(body))
    for side in ("L", "R"):
        for end in ("front", "back"):
            s.limb(m, end + "Leg" + side, end + "Shin" + side, w * 0.16, w * 0.12, coat, start_pad=0.1 * h)
            s.limb(m, end + "Shin" + side, end + "Paw" + side, w * 0.11, w * 0.09, coat)
            pp = s.at(end + "Paw" + side)
            box(m, (pp[0], 0.03 * h, pp[2] + 0.03 * l), (w * 0.2, 0.07 * h, w * 0.28), dark, rigid(s.index(end + "Paw" + side)))
        if wings:
            wj = s.index("wing" + side)
            tj = s.index("wingTip" + side)
            a, b = s.at("wing" + side), s.at("wingTip" + side)
            back = (0, -0.1 * h, -0.5 * l)
            mid = mul(add(a, b), 0.5)
            membrane = palette["wing"]
            # One sheet: the renderer lights its underside as well.
            for p, q, r, t, joint in ((a, mid, add(mid, back), add(a, mul(back, 1.1)), wj),
                                      (mid, b, add(b, mul(back, 0.45)), add(mid, back), tj)):
                m.quad(p, q, r, t, membrane, rigid(joint))
            s.limb(m, "wing" + side, "wingTip" + side, w * 0.07, w * 0.03, dark)
    return m


# --- props held in a hand ----------------------------------------------------
# Each is built in the hand's frame at the bind pose (arm hanging down), so
# "along the arm" is -Y and "out of the fist" is +Z.


def prop_mesh(s, hand, build):
    m = Mesh()
    build(m, s.at(hand), rigid(s.index(hand)))
    return m


def bat(m, h, inf):
    prism(m, add(h, (0, -0.05, -0.12)), add(h, (0, -0.05, 0.72)), 0.025, 0.05, (0.55, 0.36, 0.18, 0.0), inf)


def knife(m, h, inf):
    box(m, add(h, (0, -0.05, 0.02)), (0.04, 0.04, 0.14), (0.15, 0.12, 0.1, 0.0), inf)
    box(m, add(h, (0, -0.05, 0.2)), (0.015, 0.05, 0.24), (0.82, 0.84, 0.88, 0.0), inf, taper=0.4)


def spear(m, h, inf):
    d = norm((0, -1.0, 0.15))
    prism(m, sub(h, mul(d, 0.6)), add(h, mul(d, 1.1)), 0.022, 0.022, (0.5, 0.36, 0.2, 0.0), inf, sides=5)
    tip = add(h, mul(d, 1.1))
    prism(m, tip, add(tip, mul(d, 0.22)), 0.05, 0.004, (0.8, 0.8, 0.85, 0.0), inf, sides=4)


def pistol(m, h, inf):
    box(m, add(h, (0, -0.12, 0.02)), (0.05, 0.2, 0.06), (0.12, 0.12, 0.14, 0.0), inf)
    box(m, add(h, (0, -0.05, -0.03)), (0.045, 0.06, 0.09), (0.2, 0.2, 0.22, 0.0), inf)


def shotgun(m, h, inf):
    box(m, add(h, (0, -0.3, 0.04)), (0.06, 0.62, 0.06), (0.15, 0.15, 0.16, 0.0), inf)
    box(m, add(h, (0, 0.15, -0.02)), (0.07, 0.34, 0.1), (0.45, 0.28, 0.14, 0.0), inf)


def rock(m, h, inf):
    ball(m, add(h, (0, -0.1, 0.06)), (0.13, 0.12, 0.13), (0.5, 0.47, 0.44, 0.0), inf, rings=3, segments=5)


# --- clips -------------------------------------------------------------------
# A clip is a function of its phase u (0..1) giving {joint: (x, y, z) degrees}
# and optionally "root": a position offset of the root joint; sampled into
# linear keyframes.


def wave(u, cycles=1.0, shift=0.0):
    return math.sin(2 * math.pi * (u * cycles + shift))


def ease(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def keyed(u, keys):
    """Piecewise eased blend of (phase, value) keys."""
    for (u0, v0), (u1, v1) in zip(keys, keys[1:]):
        if u <= u1:
            t = ease((u - u0) / max(u1 - u0, 1e-6))
            return v0 + (v1 - v0) * t
    return keys[-1][1]


def H(**joints):
    return {k: v for k, v in joints.items()}


def arm_guard(p, style):
    """Both arms' resting place for a fighting style."""
    if style == "fists":
        p.update(upperArmL=(-35, 0, -12), foreArmL=(-95, 0, 0), upperArmR=(-30, 0, 12), foreArmR=(-100, 0, 0))
    elif style in ("bat", "knife"):
        p.update(upperArmL=(-10, 0, -10), foreArmL=(-30, 0, 0), upperArmR=(-20, 0, 10), foreArmR=(-65, 0, 0))
    elif style == "spear":
        p.update(upperArmL=(-35, 0, -5), foreArmL=(-60, 0, 0), upperArmR=(-10, 0, 8), foreArmR=(-30, 0, 0))
    elif style == "pistol":
        p.update(upperArmL=(0, 0, -8), foreArmL=(-15, 0, 0), upperArmR=(-88, 0, -6), foreArmR=(-2, 0, 0))
    elif style == "shotgun":
        p.update(upperArmL=(-75, 0, 28), foreArmL=(-40, 0, 0), upperArmR=(-80, 0, -4), foreArmR=(-8, 0, 0))
    elif style == "rock":
        p.update(upperArmL=(-10, 0, -10), foreArmL=(-25, 0, 0), upperArmR=(-20, 0, 10), foreArmR=(-75, 0, 0))
    else:
        p.update(upperArmL=(3, 0, -6), foreArmL=(-12, 0, 0), upperArmR=(3, 0, 6), foreArmR=(-12, 0, 0))
    return p


def legs_walk(p, u, stride, knee, bob, root):
    for side, shift in (("L", 0.0), ("R", 0.5)):
        swing = wave(u, 1, shift)
        p["thigh" + side] = (-stride * swing, 0, 0)
        p["shin" + side] = (knee * max(0.0, wave(u, 1, shift + 0.25)) + 5, 0, 0)
        p["foot" + side] = (-5 * swing, 0, 0)
    root["root"] = (0, -bob * abs(wave(u, 1, 0.0)), 0)


def h_idle(style):
    def clip(u):
        p = arm_guard({}, style)
        b = wave(u)
        p["chest"] = (2 * b, 0, 0)
        p["head"] = (-2 * b, 0, 0)
        if style == "fists":
            p["hips"] = (0, 18, 0)
            p["chest"] = (5 + 2 * b, -14, 0)
            p["head"] = (0, -6, 0)
            p.update(thighL=(-14, 0, -4), shinL=(18, 0, 0), thighR=(10, 0, 4), shinR=(14, 0, 0))
        p["root"] = (0, -0.012 * (1 + b) - (0.04 if style == "fists" else 0), 0)
        return p

    return clip


def h_walk(style, run=False):
    def clip(u):
        p = arm_guard({}, style)
        root = {}
        if run:
            legs_walk(p, u, 42, 70, 0.07, root)
        else:
            legs_walk(p, u, 26, 35, 0.03, root)
        if style in ("none",):
            arm = 45 if run else 25
            p["upperArmL"] = (arm * wave(u, 1, 0.0), 0, -6)
            p["upperArmR"] = (arm * wave(u, 1, 0.5), 0, 6)
            p["foreArmL"] = (-(60 if run else 20), 0, 0)
            p["foreArmR"] = (-(60 if run else 20), 0, 0)
        elif style == "fists" and run:
            p["upperArmL"] = (40 * wave(u, 1, 0.0) - 10, 0, -8)
            p["upperArmR"] = (40 * wave(u, 1, 0.5) - 10, 0, 8)
            p["foreArmL"] = (-80, 0, 0)
            p["foreArmR"] = (-80, 0, 0)
        p["spine"] = ((14 if run else 4), 4 * wave(u), 0)
        p["chest"] = (0, 6 * wave(u), 0)
        p["root"] = add(root["root"], (0, -0.02 if run else 0, 0))
        return p

    return clip


def h_punch(n):
    # Jab, cross, hook, uppercut: the second and fourth lead with the right.
    def clip(u):
        p = h_idle("fists")(0.0)
        out = keyed(u, [(0, 0), (0.35, 1), (0.6, 1), (1, 0)])
        if n == 1:
            p.update(upperArmL=(-35 - 55 * out, 0, -12 + 6 * out), foreArmL=(-95 + 90 * out, 0, 0))
            p["chest"] = (5, -14 + 10 * out, 0)
        elif n == 2:
            p.update(upperArmR=(-30 - 60 * out, -10 * out, 12 - 14 * out), foreArmR=(-100 + 95 * out, 0, 0))
            p["chest"] = (5, -14 - 30 * out, 0)
            p["hips"] = (0, 18 - 12 * out, 0)
        elif n == 3:
            p.update(upperArmL=(-35 - 50 * out, 0, -12 - 70 * out), foreArmL=(-95 + 5 * out, -40 * out, 0))
            p["chest"] = (5, -14 + 40 * out, 0)
        else:
            p.update(upperArmR=(-30 - 100 * out, 0, 12 - 8 * out), foreArmR=(-100 - 30 * out, 0, 0))
            p["chest"] = (5 - 12 * out, -14 - 15 * out, 0)
            p["root"] = (0, -0.04 - 0.08 * (1 - out) + 0.06 * out, 0)
        p.setdefault("root", (0, -0.04, 0))
        p["root"] = add(p["root"], (0, 0, 0.1 * out))
        return p

    return clip


def h_block(u):
    p = h_idle("fists")(u)
    p.update(upperArmL=(-70, 0, 20), foreArmL=(-135, 0, 0), upperArmR=(-70, 0, -20), foreArmR=(-135, 0, 0))
    p["chest"] = (16, -4, 0)
    p["head"] = (12, 0, 0)
    p["root"] = (0, -0.08, 0)
    return p


def h_aim(style):
    def clip(u):
        p = arm_guard({}, style)
        p["chest"] = (0, -8 if style == "pistol" else -20, 0)
        p["head"] = (0, 6 if style == "pistol" else 16, 0)
        p.update(thighL=(-10, 0, -4), thighR=(6, 0, 4), shinL=(6, 0, 0))
        p["root"] = (0, -0.01 * (1 + wave(u)), 0)
        return p

    return clip


def h_shot(style):
    def clip(u):
        p = h_aim(style)(0)
        kick = keyed(u, [(0, 0), (0.12, 1), (1, 0)]) * (1.6 if style == "shotgun" else 1.0)
        ua = p["upperArmR"]
        p["upperArmR"] = (ua[0] - 22 * kick, ua[1], ua[2])
        if style == "shotgun":
            la = p["upperArmL"]
            p["upperArmL"] = (la[0] - 18 * kick, la[1], la[2])
        p["chest"] = (-6 * kick, p["chest"][1], 0)
        p["root"] = (0, 0, -0.05 * kick)
        return p

    return clip


def h_throw(style):
    def clip(u):
        p = arm_guard({}, style)
        back = keyed(u, [(0, 0), (0.4, 1), (0.55, 1), (0.7, -0.6), (1, 0)])
        p["upperArmR"] = (-60 - 110 * max(back, 0) + 70 * max(-back, 0), 0, 15)
        p["foreArmR"] = (-70 * max(back, 0), 0, 0)
        p["upperArmL"] = (-60 * max(back, 0), 0, -20)
        p["chest"] = (-8 * back + 20 * max(-back, 0), 25 * back, 0)
        p.update(thighL=(-20 * max(back, 0), 0, -4), thighR=(15 * max(back, 0), 0, 4))
        p["root"] = (0, -0.03, 0.1 * max(-back, 0))
        return p

    return clip


def h_swing(style):
    """The melee enemies' strike: wind up, then a blow in the weapon's way."""

    def clip(u):
        p = arm_guard({}, style)
        t = keyed(u, [(0, 0), (0.4, 1), (0.55, -1), (1, 0)])
        up, down = max(t, 0), max(-t, 0)
        if style == "spear":
            p["upperArmR"] = (-10 + 25 * up - 75 * down, 0, 8)
            p["foreArmR"] = (-30 - 20 * up + 25 * down, 0, 0)
            p["upperArmL"] = (-35 - 25 * down, 0, -5)
            p["chest"] = (10 * down, -15 * up + 10 * down, 0)
            p["root"] = (0, -0.03, 0.18 * down)
        elif style in ("bat",):
            p["upperArmR"] = (-20 - 140 * up + 60 * down, 0, 10 + 20 * up)
            p["foreArmR"] = (-65 + 20 * up + 30 * down, 0, 0)
            p["upperArmL"] = (-10 - 40 * up, 0, -10)
            p["chest"] = (-8 * up + 22 * down, 10 * up - 20 * down, 0)
            p["root"] = (0, -0.04 * down, 0.08 * down)
        elif style == "knife":
            p["upperArmR"] = (-20 + 30 * up - 80 * down, 0, 10)
            p["foreArmR"] = (-65 - 40 * up + 55 * down, 0, 0)
            p["chest"] = (8 * down, 20 * up - 25 * down, 0)
            p["root"] = (0, -0.03, 0.15 * down)
        else:  # fists: a heavy overhand strike
            p = h_idle("fists")(0)
            p["upperArmR"] = (-30 - 120 * up + 40 * down, 0, 12 + 15 * up)
            p["foreArmR"] = (-100 + 40 * up + 80 * down, 0, 0)
            p["chest"] = (5 - 6 * up + 20 * down, -14 + 20 * up - 30 * down, 0)
            p["root"] = (0, -0.04, 0.1 * down)
        return p

    return clip


def h_hit(style):
    def clip(u):
        p = arm_guard({}, style)
        k = keyed(u, [(0, 0), (0.15, 1), (1, 0)])
        p["chest"] = (-22 * k, 8 * k, 0)
        p["head"] = (-25 * k, 0, 6 * k)
        p["spine"] = (-8 * k, 0, 0)
        p["root"] = (0, -0.02 * k, -0.1 * k)
        return p

    return clip


def h_stun(style):
    def clip(u):
        p = arm_guard({}, "none")
        p["chest"] = (20 + 6 * wave(u, 2), 10 * wave(u), 8 * wave(u, 1, 0.25))
        p["head"] = (25, 20 * wave(u), 12 * wave(u, 1, 0.25))
        p["upperArmL"] = (10, 0, -12 - 6 * wave(u))
        p["upperArmR"] = (10, 0, 12 + 6 * wave(u))
        p.update(thighL=(-8, 0, -6), thighR=(-8, 0, 6), shinL=(22, 0, 0), shinR=(22, 0, 0))
        p["root"] = (0.04 * wave(u), -0.07, 0)
        return p

    return clip


def h_jump(u):
    p = arm_guard({}, "none")
    k = keyed(u, [(0, 0), (0.3, 1), (1, 1)])
    p.update(upperArmL=(-150 * k, 0, -20), upperArmR=(-150 * k, 0, 20), foreArmL=(-20, 0, 0), foreArmR=(-20, 0, 0))
    p.update(thighL=(-60 * k, 0, 0), shinL=(80 * k, 0, 0), thighR=(-20 * k, 0, 0), shinR=(40 * k, 0, 0))
    p["root"] = (0, 0.05 * k, 0)
    return p


def h_fall(u):
    p = arm_guard({}, "none")
    p.update(upperArmL=(-100 + 15 * wave(u, 2), 0, -50), upperArmR=(-100 - 15 * wave(u, 2), 0, 50))
    p.update(thighL=(-30 + 12 * wave(u, 2), 0, -5), shinL=(40, 0, 0), thighR=(-30 - 12 * wave(u, 2), 0, 5), shinR=(40, 0, 0))
    p["chest"] = (-10, 0, 0)
    return p


def h_dying(style):
    def clip(u):
        p = arm_guard({}, style)
        k = keyed(u, [(0, 0), (0.3, 0.35), (0.75, 1.0), (1, 1)])
        buckle = keyed(u, [(0, 0), (0.3, 1), (0.7, 0.2), (1, 0)])
        p["hips"] = (-90 * k, 0, 0)
        p.update(thighL=(-40 * buckle - 5 * k, 0, -8 * k), thighR=(-30 * buckle - 5 * k, 0, 10 * k))
        p.update(shinL=(70 * buckle + 8 * k, 0, 0), shinR=(60 * buckle + 4 * k, 0, 0))
        p.update(upperArmL=(-10 * buckle, 0, -70 * k), upperArmR=(-10 * buckle, 0, 75 * k), foreArmL=(-15 * k, 0, 0), foreArmR=(-20 * k, 0, 0))
        if style in ("bat", "knife", "rock", "fists", "pistol"):
            p["handR"] = (-80 * k, 0, 0)  # the grip opens: the weapon lies flat, not upright
        p["chest"] = (18 * buckle, 0, 0)
        p["head"] = (20 * buckle - 8 * k, 15 * k, 0)
        p["root"] = (0, -0.82 * k - 0.12 * buckle, -0.25 * k)
        return p

    return clip


def h_sit(u):
    p = arm_guard({}, "none")
    p.update(thighL=(-90, 0, -6), thighR=(-90, 0, 6), shinL=(90, 0, 0), shinR=(90, 0, 0))
    p.update(upperArmL=(-30, 0, -5), upperArmR=(-30, 0, 5), foreArmL=(-50, 0, 0), foreArmR=(-50, 0, 0))
    p["chest"] = (8 + 2 * wave(u), 0, 0)
    p["head"] = (6 - 4 * wave(u), 10 * wave(u, 0.5), 0)
    p["root"] = (0, -0.48, -0.1)
    return p


def h_wait(u):
    p = arm_guard({}, "none")
    p.update(upperArmL=(-10, 0, -25), foreArmL=(-110, 0, 40), upperArmR=(-10, 0, 25), foreArmR=(-110, 0, -40))
    p["hips"] = (0, 0, 4 * wave(u))
    p["head"] = (0, 25 * wave(u), 0)
    p.update(thighR=(0, 0, 6))
    return p


def h_dance(u):
    p = arm_guard({}, "none")
    p.update(upperArmL=(-150 + 30 * wave(u, 2), 0, -30), upperArmR=(-150 - 30 * wave(u, 2), 0, 30), foreArmL=(-30, 0, 0), foreArmR=(-30, 0, 0))
    p["hips"] = (0, 30 * wave(u), 10 * wave(u, 2))
    p["chest"] = (0, -20 * wave(u), -8 * wave(u, 2))
    p.update(thighL=(-25 * max(0, wave(u, 2)), 0, 0), shinL=(40 * max(0, wave(u, 2)), 0, 0), thighR=(-25 * max(0, -wave(u, 2)), 0, 0), shinR=(40 * max(0, -wave(u, 2)), 0, 0))
    p["root"] = (0, -0.04 * abs(wave(u, 2)), 0)
    return p


def h_hurting(u):
    p = arm_guard({}, "none")
    p.update(upperArmL=(-40, 0, 10), foreArmL=(-90, 0, 0), upperArmR=(-35, 0, -10), foreArmR=(-95, 0, 0))
    p["spine"] = (28, 0, 0)
    p["chest"] = (15 + 3 * wave(u), 0, 0)
    p["head"] = (10, 0, 5 * wave(u))
    p.update(thighL=(-20, 0, 0), shinL=(30, 0, 0), thighR=(-10, 0, 0), shinR=(25, 0, 0))
    p["root"] = (0, -0.08, 0)
    return p


def boss_wind(n):
    """The first boss's blows: a slow gather, then a crushing swing."""

    # The boss gathers at half pace: 0.4 s of clip is its 0.8 s wind-up, so the
    # blow falls as its weapon window opens.
    def clip(u):
        p = h_idle("fists")(0)
        t = keyed(u, [(0, 0), (0.35, 1), (0.5, -1), (1, 0)])
        up, down = max(t, 0), max(-t, 0)
        if n == 1:  # right hook
            p["upperArmR"] = (-40 - 30 * up - 40 * down, 40 * up - 30 * down, 40 * up + 60 * down)
            p["chest"] = (5, 35 * up - 45 * down, 0)
        elif n == 2:  # double hammer
            for side, x in (("L", -1), ("R", 1)):
                p["upperArm" + side] = (-30 - 140 * up + 80 * down, 0, x * (12 + 10 * up))
                p["foreArm" + side] = (-100 + 50 * up + 70 * down, 0, 0)
            p["chest"] = (5 - 15 * up + 30 * down, 0, 0)
            p["root"] = (0, -0.04 - 0.12 * down, 0.1 * down)
        else:  # stomp
            p["thighR"] = (-70 * up + 10 * down, 0, 6)
            p["shinR"] = (60 * up, 0, 0)
            p["chest"] = (-10 * up + 15 * down, 0, 0)
            p["root"] = (0, -0.04 + 0.05 * up - 0.1 * down, 0)
        return p

    return clip


def mix(a, b, t):
    """Pose a turned toward pose b by t, joint by joint."""
    out = dict(a)
    for joint in set(a) | set(b):
        va, vb = a.get(joint, (0, 0, 0)), b.get(joint, (0, 0, 0))
        out[joint] = tuple(x + (y - x) * t for x, y in zip(va, vb))
    return out


def brute_charge_crouch():
    """Sunk low, leaning in, fists back: the dash is coming."""
    p = h_idle("fists")(0)
    p.update(spine=(30, 0, 0), chest=(10, 0, 0), head=(-25, 0, 0))
    p.update(upperArmL=(35, 0, -20), foreArmL=(-40, 0, 0), upperArmR=(35, 0, 20), foreArmR=(-40, 0, 0))
    p.update(thighL=(-55, 0, -6), shinL=(70, 0, 0), thighR=(-10, 0, 6), shinR=(55, 0, 0))
    p["hips"] = (0, 0, 0)
    p["root"] = (0, -0.2, 0)
    return p


def brute_rock_overhead():
    """Both hands behind the head with a rock, leaning back: the next throw is coming."""
    p = h_idle("fists")(0)
    p.update(upperArmL=(-165, 0, -15), foreArmL=(-95, 0, 0), upperArmR=(-165, 0, 15), foreArmR=(-95, 0, 0))
    p.update(spine=(-10, 0, 0), chest=(-12, 0, 0), head=(-8, 0, 0), hips=(0, 0, 0))
    p.update(thighL=(-25, 0, -4), shinL=(15, 0, 0), thighR=(12, 0, 4), shinR=(10, 0, 0))
    p["root"] = (0, -0.02, -0.04)
    return p


def brute_rock_released():
    """Arms flung forward and down after the rock, the body following through."""
    p = h_idle("fists")(0)
    p.update(upperArmL=(-70, 0, -10), foreArmL=(-10, 0, 0), upperArmR=(-70, 0, 10), foreArmR=(-10, 0, 0))
    p.update(spine=(25, 0, 0), chest=(15, 0, 0), head=(-15, 0, 0), hips=(0, 0, 0))
    p.update(thighL=(-40, 0, -4), shinL=(35, 0, 0), thighR=(15, 0, 4), shinR=(20, 0, 0))
    p["root"] = (0, -0.1, 0.15)
    return p


def brute_stoop():
    """Bent to the ground for a rock."""
    p = h_idle("fists")(0)
    p.update(spine=(45, 0, 0), chest=(20, 0, 0), head=(-30, 0, 0), hips=(0, 0, 0))
    p.update(upperArmL=(-50, 0, -10), foreArmL=(-20, 0, 0), upperArmR=(-50, 0, 10), foreArmR=(-20, 0, 0))
    p.update(thighL=(-60, 0, -8), shinL=(80, 0, 0), thighR=(-60, 0, 8), shinR=(80, 0, 0))
    p["root"] = (0, -0.3, 0)
    return p


def brute_discus(u):
    """The first special: coils round with the disc held out behind it (gathered at a
    fifth of the pace, so its 1 s wind-up is 0.2 s of clip), whips it out flat across
    the chest with a stamp of the left foot, then sinks into a crouch for the dash."""
    t = u * 1.2
    p = h_idle("fists")(0)
    coil = keyed(t, [(0, 0), (0.17, 1), (0.21, -1), (0.5, -0.7), (0.7, 0), (1.2, 0)])
    back, across = max(coil, 0), max(-coil, 0)
    p["hips"] = (0, 18 + 25 * back - 30 * across, 0)
    p["chest"] = (5 + 12 * across, -14 + 60 * back - 55 * across, 0)
    p["head"] = (0, -6 - 30 * back + 20 * across, 0)
    p["upperArmR"] = (-30 + 45 * back - 55 * across, 0, 12 + 75 * back + 45 * across)
    p["foreArmR"] = (-100 + 95 * back + 85 * across, 0, 0)
    p["upperArmL"] = (-35 - 50 * back + 25 * across, 0, -12 - 25 * back)
    p["thighL"] = (-14 - 55 * back + 10 * across, 0, -4)
    p["shinL"] = (18 + 60 * back, 0, 0)
    p["root"] = (0, -0.04 - 0.05 * back - 0.12 * across, 0.18 * across)
    return mix(p, brute_charge_crouch(), keyed(t, [(0, 0), (0.65, 0), (1.05, 1), (1.2, 1)]))


def brute_slam(u):
    """The second special: arms flung wide and high with a roar (0.32 s of clip is its
    0.8 s wind-up at 0.4 of the pace), hammer the ground for the shock wave, then it
    stoops for a rock and lifts it behind its head for the barrage's first throw,
    1.5 s after the blow."""
    t = u * 1.9
    # Unlike the double hammer's fists together overhead: arms flung wide, head back, feet apart.
    high = h_idle("fists")(0)
    high.update(upperArmL=(-145, 0, -55), foreArmL=(-30, 0, 0), upperArmR=(-145, 0, 55), foreArmR=(-30, 0, 0))
    high.update(spine=(-10, 0, 0), chest=(-18, 0, 0), head=(-30, 0, 0), hips=(0, 0, 0))
    high.update(thighL=(-5, 0, -18), shinL=(5, 0, 0), thighR=(-5, 0, 18), shinR=(5, 0, 0))
    high["root"] = (0, 0.0, -0.05)
    down = h_idle("fists")(0)
    down.update(upperArmL=(-85, 0, -5), foreArmL=(-10, 0, 0), upperArmR=(-85, 0, 5), foreArmR=(-10, 0, 0))
    down.update(spine=(55, 0, 0), chest=(25, 0, 0), head=(-35, 0, 0), hips=(0, 0, 0))
    down.update(thighL=(-70, 0, -10), shinL=(85, 0, 0), thighR=(-70, 0, 10), shinR=(85, 0, 0))
    down["root"] = (0, -0.42, 0.2)
    stand = boss_combat_idle(0)
    keys = [(0.0, stand, high), (0.3, high, down), (0.34, down, down), (0.75, down, stand), (1.0, stand, brute_stoop()),
            (1.25, brute_stoop(), brute_rock_overhead()), (1.65, brute_rock_overhead(), brute_rock_overhead())]
    for (t0, a, b), (t1, _, _) in zip(keys, keys[1:] + [(1.9, None, None)]):
        if t <= t1:
            return mix(a, b, ease((t - t0) / max(t1 - t0, 1e-6)))
    return brute_rock_overhead()


def brute_hurl(u):
    """One throw of the barrage, from the release: the rock flung from behind the
    head, then it stoops for the next and has it up behind its head again by the next
    throw, 2.5 s on, pumping as it aims."""
    t = u * 2.6
    over, gone, stoop = brute_rock_overhead(), brute_rock_released(), brute_stoop()
    # Starts flung: the cross-fade from the raised pose is the throw itself.
    if t < 0.45:
        return gone
    if t < 1.0:
        return mix(gone, stoop, ease((t - 0.45) / 0.55))
    if t < 1.6:
        return mix(stoop, over, ease((t - 1.0) / 0.6))
    p = over
    pump = max(0.0, math.sin(math.pi * (t - 1.6) / 0.3)) if t < 2.5 else 0.0
    p = dict(p)
    p["chest"] = (-12 - 10 * pump, 0, 0)
    p["root"] = (0, -0.02 - 0.05 * pump, -0.04)
    return p


def boss_dash(u):
    p = h_walk("fists", run=True)(u)
    p["spine"] = (32, 0, 0)
    p["upperArmL"] = (50, 0, -20)
    p["upperArmR"] = (50, 0, 20)
    p["foreArmL"] = (-30, 0, 0)
    p["foreArmR"] = (-30, 0, 0)
    p["head"] = (-25, 0, 0)
    return p


def boss_combat_idle(u):
    p = h_idle("fists")(u)
    p["spine"] = (10, 0, 0)
    p["upperArmL"] = (-20, 0, -30)
    p["upperArmR"] = (-20, 0, 30)
    p["root"] = (0, -0.08 - 0.02 * wave(u), 0)
    return p


def brute_walk(u):
    """The first boss's own stride: wide, heavy steps that land with the shoulders."""
    p = h_walk("fists")(u)
    root = {}
    legs_walk(p, u, 22, 40, 0.07, root)
    for side, x in (("L", -1), ("R", 1)):
        thigh = p["thigh" + side]
        p["thigh" + side] = (thigh[0], 0, x * 8)
    p["upperArmL"] = (-25 + 15 * wave(u, 1, 0.5), 0, -22)
    p["upperArmR"] = (-25 + 15 * wave(u, 1, 0.0), 0, 22)
    p["foreArmL"] = (-70, 0, 0)
    p["foreArmR"] = (-70, 0, 0)
    p["spine"] = (12, 0, 0)
    p["chest"] = (4, 12 * wave(u), 6 * wave(u))
    p["head"] = (-8, -6 * wave(u), 0)
    p["root"] = add(root["root"], (0, -0.06, 0))
    return p


def brute_stun(u):
    """Dazed: down on one knee, a hand to the head, swaying as it shakes it off."""
    p = arm_guard({}, "none")
    sway = wave(u)
    p.update(thighL=(-95, 0, -10), shinL=(95, 0, 0), thighR=(-10, 0, 12), shinR=(95, 0, 0), footR=(40, 0, 0))
    p["spine"] = (25 + 5 * wave(u, 2), 0, 6 * sway)
    p["chest"] = (12, 12 * sway, 0)
    p["head"] = (20 + 8 * wave(u, 2, 0.25), 25 * sway, 10 * sway)
    p.update(upperArmL=(-110, 0, -35), foreArmL=(-120, 0, 0))
    p.update(upperArmR=(15, 0, 25 + 6 * sway), foreArmR=(-15, 0, 0))
    p["root"] = (0.05 * sway, -0.42, -0.05)
    return p


def brute_dying(u):
    """Falls to its knees, then forward on its face: a big man goes down in two steps."""
    p = arm_guard({}, "none")
    kneel = keyed(u, [(0, 0), (0.35, 1), (1, 1)])
    fall = keyed(u, [(0, 0), (0.4, 0), (0.85, 1), (1, 1)])
    p.update(thighL=(-90 * kneel + 90 * fall, 0, -8), thighR=(-90 * kneel + 90 * fall, 0, 8))
    p.update(shinL=(100 * kneel - 40 * fall, 0, 0), shinR=(100 * kneel - 40 * fall, 0, 0))
    p["hips"] = (85 * fall, 0, 0)
    p["chest"] = (15 * kneel - 10 * fall, 0, 0)
    p["head"] = (25 * kneel - 40 * fall, 20 * fall, 0)
    p.update(upperArmL=(-20 * kneel - 120 * fall, 0, -25), upperArmR=(-20 * kneel - 120 * fall, 0, 25))
    p.update(foreArmL=(-30 * kneel + 20 * fall, 0, 0), foreArmR=(-30 * kneel + 20 * fall, 0, 0))
    p["root"] = (0, -0.5 * kneel - 0.45 * fall, 0.55 * fall)
    return p


def seated(clip):
    """A rider's move from the saddle: the clip's upper body over the sitting legs."""

    def in_saddle(u):
        p = clip(u)
        sit = h_sit(u)
        for joint in ("thighL", "thighR", "shinL", "shinR", "footL", "footR"):
            p.pop(joint, None)
            if joint in sit:
                p[joint] = sit[joint]
        p["root"] = add(sit["root"], (0, 0, p.get("root", (0, 0, 0))[2] * 0.3))
        return p

    return in_saddle


def rider_throw(u):
    """Stands in the stirrups, hefts the spear over the shoulder, hurls it down."""
    p = seated(h_throw("spear"))(u)
    rise = keyed(u, [(0, 0), (0.4, 1), (0.6, 1), (0.8, 0), (1, 0)])
    p["root"] = add(p["root"], (0, 0.12 * rise, 0))
    p["head"] = (15 * keyed(u, [(0, 0), (0.55, 0), (0.7, 1), (1, 0)]), 0, 0)
    return p


# Four-legged clips


def q_legs(p, u, stride, gallop=False):
    for end, base in (("front", 0.0), ("back", 0.5 if not gallop else 0.15)):
        for side, shift in (("L", 0.0), ("R", 0.5 if not gallop else 0.1)):
            ph = base + shift
            p[end + "Leg" + side] = (-stride * wave(u, 1, ph), 0, 0)
            bend = max(0.0, wave(u, 1, ph + 0.25))
            p[end + "Shin" + side] = ((1 if end == "back" else -1) * 35 * bend, 0, 0)


def q_idle(u):
    p = {"tail": (0, 25 * wave(u, 2), 0), "head": (4 * wave(u), 0, 0), "chest": (0, 0, 0)}
    p["root"] = (0, -0.01 * (1 + wave(u)), 0)
    return p


def q_walk(run):
    def clip(u):
        p = {}
        q_legs(p, u, 38 if run else 24, gallop=run)
        p["body"] = ((6 if run else 0) * wave(u, 1, 0.25), 0, 0)
        p["neck"] = (-6 * wave(u, 2) - (8 if run else 0), 0, 0)
        p["tail"] = (-20 if run else 0, 20 * wave(u), 0)
        p["root"] = (0, -(0.06 if run else 0.02) * abs(wave(u)), 0)
        return p

    return clip


def q_bite(u):
    k = keyed(u, [(0, 0), (0.3, 1), (0.5, -1), (1, 0)])
    up, down = max(k, 0), max(-k, 0)
    p = {"neck": (-25 * up + 30 * down, 0, 0), "head": (-10 * up + 10 * down, 0, 0), "jaw": (40 * keyed(u, [(0, 0), (0.35, 1), (0.5, 0), (1, 0)]), 0, 0)}
    p["body"] = (-6 * up + 4 * down, 0, 0)
    p.update(frontLegL=(-20 * down, 0, 0), frontLegR=(-20 * down, 0, 0), backLegL=(15 * down, 0, 0), backLegR=(15 * down, 0, 0))
    p["root"] = (0, 0.02 * up, 0.25 * down)
    return p


def q_jump(u):
    k = keyed(u, [(0, 0), (0.3, 1), (1, 1)])
    p = {"body": (-15 * k, 0, 0), "frontLegL": (-50 * k, 0, 0), "frontLegR": (-50 * k, 0, 0), "backLegL": (45 * k, 0, 0), "backLegR": (45 * k, 0, 0), "tail": (-30 * k, 0, 0)}
    p["root"] = (0, 0.05 * k, 0)
    return p


def q_skill(u):
    # A spinning leap with a snap of the jaw.
    k = keyed(u, [(0, 0), (0.25, 1), (0.8, 1), (1, 0)])
    p = {"body": (-20 * k, 360 * keyed(u, [(0, 0), (0.2, 0), (0.8, 1), (1, 1)]), 0)}
    p.update(frontLegL=(-60 * k, 0, 0), frontLegR=(-60 * k, 0, 0), backLegL=(50 * k, 0, 0), backLegR=(50 * k, 0, 0))
    p["jaw"] = (35 * abs(wave(u, 3)), 0, 0)
    p["root"] = (0, 0.5 * math.sin(math.pi * u), 0)
    return p


def q_dying(height):
    def clip(u):
        k = keyed(u, [(0, 0), (0.6, 1), (1, 1)])
        buckle = keyed(u, [(0, 0), (0.3, 1), (0.8, 0.3), (1, 0.3)])
        p = {"body": (0, 0, 88 * k)}
        p.update(frontShinL=(-50 * buckle, 0, 0), frontShinR=(-40 * buckle, 0, 0), backShinL=(45 * buckle, 0, 0), backShinR=(35 * buckle, 0, 0))
        p.update(frontLegL=(-15 * k, 0, -10 * k), frontLegR=(-25 * k, 0, 10 * k), backLegL=(15 * k, 0, -10 * k), backLegR=(25 * k, 0, 10 * k))
        p["neck"] = (20 * k, 0, 0)
        p["jaw"] = (25 * k, 0, 0)
        p["root"] = (0, -height * 0.62 * k, 0)
        return p

    return clip


def q_sit(u):
    p = q_idle(u)
    p.update(body=(-28, 0, 0), backLegL=(-70, 0, 0), backLegR=(-70, 0, 0), backShinL=(100, 0, 0), backShinR=(100, 0, 0))
    p["neck"] = (18, 0, 0)
    p["root"] = (0, -0.2, -0.05)
    return p


def q_fly(u):
    p = {}
    f = wave(u)
    for side, x in (("L", -1), ("R", 1)):
        p["wing" + side] = (0, 0, x * 45 * f)
        p["wingTip" + side] = (0, 0, x * 30 * wave(u, 1, -0.15))
    p.update(frontLegL=(-40, 0, 0), frontLegR=(-40, 0, 0), backLegL=(50, 0, 0), backLegR=(50, 0, 0), frontShinL=(-40, 0, 0), frontShinR=(-40, 0, 0))
    p["tail"] = (-15 + 8 * wave(u, 1, 0.3), 0, 0)
    p["neck"] = (-10, 0, 0)
    p["root"] = (0, 0.12 * wave(u, 1, 0.25), 0)
    return p


def q_wings_folded(clip):
    def folded(u):
        p = clip(u)
        for side, x in (("L", -1), ("R", 1)):
            p.setdefault("wing" + side, (0, x * 75, x * -15))
            p.setdefault("wingTip" + side, (0, x * 20, 0))
        return p

    return folded


def mount_reared():
    """Up on its hind legs, forefeet high, wings thrown open, jaws wide."""
    p = {"body": (-38, 0, 0), "frontLegL": (-80, 0, 0), "frontLegR": (-65, 0, 0), "frontShinL": (-60, 0, 0), "frontShinR": (-45, 0, 0)}
    p.update(backLegL=(20, 0, 0), backLegR=(20, 0, 0), neck=(-25, 0, 0), head=(-10, 0, 0), jaw=(35, 0, 0), tail=(25, 0, 0))
    for side, x in (("L", -1), ("R", 1)):
        p["wing" + side] = (0, x * 10, x * -35)
        p["wingTip" + side] = (0, 0, x * -25)
    p["root"] = (0, 0.35, -0.15)
    return p


def mount_gather(u):
    """The mount's wind-up, from the attack's start to its blow: it rears up and holds there."""
    return mix(mount_idle(0), mount_reared(), keyed(u, [(0, 0), (0.7, 1), (1, 1)]))


def mount_stamp(u):
    """The blow: from rearing, both forefeet crash down ahead with the head, then it
    settles back onto four feet."""
    down = {"body": (10, 0, 0), "frontLegL": (-35, 0, 0), "frontLegR": (-30, 0, 0), "frontShinL": (10, 0, 0), "frontShinR": (10, 0, 0)}
    down.update(backLegL=(-10, 0, 0), backLegR=(-10, 0, 0), neck=(30, 0, 0), head=(15, 0, 0), jaw=(30, 0, 0), tail=(-20, 0, 0))
    for side, x in (("L", -1), ("R", 1)):
        down["wing" + side] = (0, x * 25, x * 30)
        down["wingTip" + side] = (0, x * 10, x * 20)
    down["root"] = (0, -0.12, 0.35)
    t = u * 0.9
    if t < 0.12:
        return mix(mount_reared(), down, ease(t / 0.12))
    if t < 0.4:
        return down
    return mix(down, mount_idle(0), ease((t - 0.4) / 0.5))


def mount_idle(u):
    """The mount standing: head low, a forefoot pawing, wings half open, tail lashing."""
    paw = max(0.0, wave(u, 2))
    p = {"neck": (18 + 4 * wave(u, 2), 8 * wave(u), 0), "head": (10, 0, 0), "jaw": (12 * max(0.0, wave(u, 2, 0.25)), 0, 0)}
    p.update(frontLegR=(-35 * paw, 0, 0), frontShinR=(-50 * paw, 0, 0))
    p["body"] = (4, 0, 0)
    p["tail"] = (-10, 35 * wave(u, 2), 0)
    for side, x in (("L", -1), ("R", 1)):
        p["wing" + side] = (0, x * 40, x * (10 + 8 * wave(u)))
        p["wingTip" + side] = (0, x * 15, x * 10)
    p["root"] = (0, -0.03 - 0.02 * paw, 0)
    return p


def mount_dying(height):
    """Crashes onto its side with the wings thrown wide."""
    base = q_dying(height)

    def clip(u):
        p = base(u)
        k = keyed(u, [(0, 0), (0.5, 1), (1, 1)])
        for side, x in (("L", -1), ("R", 1)):
            p["wing" + side] = (0, x * 10 * (1 - k), x * (-15 + 70 * k))
            p["wingTip" + side] = (0, 0, x * 25 * k)
        return p

    return clip


# --- glTF writing ------------------------------------------------------------


class GlbWriter:
    def __init__(self):
        self.blob = bytearray()
        self.views, self.accessors = [], []

    def _view(self, data, target=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.blob.extend(data)
        self.views.append(view)
        return len(self.views) - 1

    def floats(self, rows, kind, target=None, bounds=False):
        flat = [c for r in rows for c in (r if isinstance(r, (tuple, list)) else (r,))]
        view = self._view(struct.pack("<%df" % len(flat), *flat), target)
        acc = {"bufferView": view, "componentType": 5126, "count": len(rows), "type": kind}
        if bounds:
            width = len(rows[0]) if isinstance(rows[0], (tuple, list)) else 1
            cols = [[(r if width > 1 else (r,))[i] for r in rows] for i in range(width)]
            acc["min"] = [min(c) for c in cols]
            acc["max"] = [max(c) for c in cols]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def bytes4(self, rows):
        flat = [c for r in rows for c in r]
        view = self._view(struct.pack("<%dB" % len(flat), *flat), 34962)
        self.accessors.append({"bufferView": view, "componentType": 5121, "count": len(rows), "type": "VEC4"})
        return len(self.accessors) - 1

    def indices(self, values):
        view = self._view(struct.pack("<%dH" % len(values), *values), 34963)
        self.accessors.append({"bufferView": view, "componentType": 5123, "count": len(values), "type": "SCALAR"})
        return len(self.accessors) - 1


def write_model(name, skeleton, body, props, clips, fps=15):
    w = GlbWriter()
    nodes = []
    for i, jname in enumerate(skeleton.names):
        p = skeleton.positions[i]
        parent = skeleton.parents[i]
        local = sub(p, skeleton.positions[parent]) if parent >= 0 else p
        nodes.append({"name": jname, "translation": list(r6(local))})
    for i, parent in enumerate(skeleton.parents):
        if parent >= 0:
            nodes[parent].setdefault("children", []).append(i)
    ibm = []
    for p in skeleton.positions:
        ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1))
    skin = {"name": name, "joints": list(range(len(skeleton.names))), "skeleton": 0,
            "inverseBindMatrices": w.floats([r6(m) for m in ibm], "MAT4")}
    meshes = []
    scene_nodes = [i for i, p in enumerate(skeleton.parents) if p < 0]
    for mesh_name, mesh in [("Body", body)] + [("Prop:" + k, v) for k, v in props]:
        attributes = {
            "POSITION": w.floats(mesh.positions, "VEC3", 34962, bounds=True),
            "NORMAL": w.floats(mesh.normals, "VEC3", 34962),
            "COLOR_0": w.floats([tuple(c) + ((1.0,) if len(c) == 3 else ()) if len(c) == 3 else c for c in mesh.colours], "VEC4", 34962),
            "JOINTS_0": w.bytes4(mesh.joints),
            "WEIGHTS_0": w.floats(mesh.weights, "VEC4", 34962),
        }
        meshes.append({"name": mesh_name, "primitives": [{"attributes": attributes, "indices": w.indices(mesh.indices), "mode": 4}]})
        nodes.append({"name": mesh_name, "mesh": len(meshes) - 1, "skin": 0})
        scene_nodes.append(len(nodes) - 1)
    animations = []
    root = [i for i, p in enumerate(skeleton.parents) if p < 0][0]
    for clip_name, (fn, duration, loop) in clips.items():
        frames = max(2, int(round(duration * fps)) + 1)
        times = [round(duration * f / (frames - 1), 6) for f in range(frames)]
        poses = [fn(f / (frames - 1)) for f in range(frames)]
        if loop:
            poses[-1] = poses[0]
        time_acc = w.floats(times, "SCALAR", bounds=True)
        samplers, channels = [], []
        for j, jname in enumerate(skeleton.names):
            rotations = [quat_euler(pose.get(jname, (0, 0, 0))) for pose in poses]
            samplers.append({"input": time_acc, "output": w.floats(rotations, "VEC4"), "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": j, "path": "rotation"}})
        rest = skeleton.positions[root]
        moves = [r6(add(rest, pose.get("root", (0, 0, 0)))) for pose in poses]
        samplers.append({"input": time_acc, "output": w.floats(moves, "VEC3"), "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": root, "path": "translation"}})
        animations.append({"name": clip_name, "samplers": samplers, "channels": channels})
    doc = {
        "asset": {"version": "2.0", "generator": "scripts/models/make_models.py"},
        "scene": 0,
        "scenes": [{"name": name, "nodes": scene_nodes}],
        "nodes": nodes,
        "meshes": meshes,
        "skins": [skin],
        "animations": animations,
        "buffers": [{"byteLength": 0}],
        "bufferViews": w.views,
        "accessors": w.accessors,
    }
    while len(w.blob) % 4:
        w.blob.append(0)
    doc["buffers"][0]["byteLength"] = len(w.blob)
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    while len(text) % 4:
        text += b" "
    out = bytearray()
    out += struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(w.blob))
    out += struct.pack("<II", len(text), 0x4E4F534A) + text
    out += struct.pack("<II", len(w.blob), 0x004E4942) + w.blob
    path = os.path.join(OUT, name + ".glb")
    with open(path, "wb") as f:
        f.write(out)
    return path, len(out)


# --- the cast ----------------------------------------------------------------

PALETTES = {
    "player": dict(skin=(0.93, 0.74, 0.58, 0.0), shirt=(1.0, 1.0, 1.0, 1.0), trousers=(0.17, 0.2, 0.3, 0.0), shoes=(0.9, 0.9, 0.92, 0.0), hair=(0.12, 0.08, 0.05, 0.0), fists=(0.9, 0.15, 0.1, 0.0)),
    "thug": dict(skin=(0.82, 0.6, 0.45, 0.0), shirt=(1.0, 1.0, 1.0, 1.0), trousers=(0.25, 0.22, 0.2, 0.0), shoes=(0.12, 0.1, 0.09, 0.0), hair=(0.2, 0.12, 0.06, 0.0), fists=(0.3, 0.3, 0.3, 0.0)),
    "boss": dict(skin=(0.72, 0.52, 0.4, 0.0), shirt=(1.0, 1.0, 1.0, 1.0), trousers=(0.15, 0.12, 0.14, 0.0), shoes=(0.1, 0.08, 0.08, 0.0), hair=(0.05, 0.05, 0.05, 0.0), fists=(0.85, 0.7, 0.2, 0.0)),
    "civil": dict(skin=(0.9, 0.72, 0.6, 0.0), shirt=(1.0, 1.0, 1.0, 1.0), trousers=(0.3, 0.32, 0.4, 0.0), shoes=(0.3, 0.2, 0.15, 0.0), hair=(0.45, 0.3, 0.15, 0.0), fists=(0.5, 0.5, 0.5, 0.0)),
}


def four_legged(palette_coat, palette_belly, palette_dark, wing=None):
    d = dict(coat=palette_coat + (1.0,), belly=palette_belly + (0.0,), dark=palette_dark + (0.0,))
    if wing:
        d["wing"] = wing + (0.0,)
    return d


def human_clips(style, extra):
    base = {
        "Idle": (h_idle(style), 2.0, True),
        "Walk": (h_walk(style), 1.0, True),
        "Run": (h_walk(style, run=True), 0.66, True),
        "Hit": (h_hit(style), 0.4, False),
        "Stun": (h_stun(style), 1.6, True),
        "Dying": (h_dying(style), 1.2, False),
    }
    base.update(extra)
    return base


def humanoid_model(name, palette, style, props, extra, scale=1.0, bulk=1.0, **kw):
    s = humanoid(scale, bulk)
    body = humanoid_mesh(s, PALETTES[palette], scale, bulk, **kw)
    prop_meshes = [(p, prop_mesh(s, hand, fn)) for p, hand, fn in props]
    return write_model(name, s, body, prop_meshes, human_clips(style, extra))


def states_table():
    """Which parameter plays which clip, first match first; the engine reads
    it through the game's front end."""
    hit = {"trigger": "Hit", "clip": "Hit"}
    melee = lambda trigger: [  # noqa: E731
        {"when": "IsDying", "clip": "Dying", "hold": True},
        {"when": "IsStunned", "clip": "Stun"},
        hit,
        {"trigger": trigger, "clip": "Attack"},
        {"when": "IsSitting", "clip": "Sit"},
        {"when": "IsWaiting", "clip": "Wait"},
    ]
    others = lambda own: [{"trigger": t, "clip": "Attack"} for t in ("Attack", "AttackSpear", "AttackBat", "AttackKnife") if t != own]  # noqa: E731
    walker = {"idle": "Idle", "walk": "Walk", "run": "Run", "speedParameters": ["MoveSpeed"], "walkAt": 1.0, "runAt": 2.0}
    runner = {"idle": "Idle", "walk": "Walk", "run": "Run", "speedParameters": ["MoveSpeed"], "walkAt": 0.5, "runAt": 1.0}
    quad = {"idle": "Idle", "walk": "Walk", "run": "Run", "speedParameters": ["MoveSpeed"], "walkAt": 1.0, "runAt": 2.0}
    return {
        "Player": {
            "locomotion": runner,
            "states": [
                {"when": "IsDying", "clip": "Dying", "hold": True},
                {"trigger": "Attack1", "clip": "Punch1"}, {"trigger": "Attack2", "clip": "Punch2"},
                {"trigger": "Attack3", "clip": "Punch3"}, {"trigger": "Attack4", "clip": "Punch4"},
                {"trigger": "ShootPistol", "clip": "PistolShot"}, {"trigger": "ShootShotgun", "clip": "ShotgunShot"},
                {"trigger": "Throw", "clip": "Throw"},
                {"when": "IsHurting", "clip": "Hit"}, hit,
                {"when": "IsJumping", "clip": "Jump", "then": "Fall"},
                {"when": "IsBlocking", "clip": "Block"},
                {"when": "IsShotgun", "clip": "ShotgunAim", "standing": True},
                {"when": "IsPistol", "clip": "PistolAim", "standing": True},
            ],
            "props": {"Pistol": "IsPistol", "Shotgun": "IsShotgun"},
        },
        # Any attack trigger swings the weapon in hand: a walker's practice names
        # the move its scene picked, whatever it holds.
        "EnemyMeleeStrike": {"locomotion": walker, "states": melee("Attack") + others("Attack")},
        "EnemyMeleeSpear": {"locomotion": walker, "states": melee("AttackSpear") + others("AttackSpear")},
        "EnemyMeleeBat": {"locomotion": walker, "states": melee("AttackBat") + others("AttackBat")},
        "EnemyMeleeKnife": {"locomotion": walker, "states": melee("AttackKnife") + others("AttackKnife")},
        "EnemyShooter": {"locomotion": walker, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"when": "IsStunned", "clip": "Stun"}, hit,
            {"trigger": "Shoot", "clip": "Shot"}]},
        "EnemyThrower": {"locomotion": walker, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"when": "IsStunned", "clip": "Stun"}, hit,
            {"trigger": "Throw", "clip": "Throw"}]},
        "EnemyCharger": {"locomotion": walker, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"when": "IsStunned", "clip": "Stun"}, hit,
            {"trigger": "BiteAttack", "clip": "Charge"}, {"trigger": "AttackSpear", "clip": "Charge"},
            {"trigger": "AttackBat", "clip": "Attack"}, {"trigger": "AttackKnife", "clip": "Attack"}]},
        "EnemyAnimal": {"locomotion": quad, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"trigger": "BiteAttack", "clip": "Bite"},
            {"trigger": "Attack", "clip": "Bite"}, {"when": "IsCharging", "clip": "Run"}]},
        "EnemyAnimalCharge": {"locomotion": quad, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"trigger": "BiteAttack", "clip": "Bite"},
            {"trigger": "Attack", "clip": "Bite"}, {"when": "IsCharging", "clip": "Run"}]},
        "BossLevel1": {
            "locomotion": {**walker, "speedParameters": ["CombatMoveSpeed", "MoveSpeed"]},
            "states": [
                {"when": "IsDying", "clip": "Dying", "hold": True}, {"when": "IsStunned", "clip": "Stun"},
                {"trigger": "NormalAttack1", "clip": "WindUp1"}, {"trigger": "NormalAttack2", "clip": "WindUp2"},
                {"trigger": "NormalAttack3", "clip": "WindUp3"},
                # One trigger opens the disc throw (wound up at 0.2 of the pace), the ground
                # slam (at 0.4) and each throw of the barrage (at full pace).
                {"trigger": "SpecialAttack1", "startsSlowerThan": 0.3, "clip": "Discus"},
                {"trigger": "SpecialAttack1", "startsSlowerThan": 0.6, "clip": "Slam"},
                {"trigger": "SpecialAttack1", "clip": "Hurl", "standing": True},
                {"whenFaster": 2.0, "clip": "Dash"}, {"when": "IsCombat", "clip": "CombatIdle", "standing": True}]},
        "BossLevel2": {"locomotion": quad, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"whenAbove": 2.0, "clip": "Fly"},
            {"trigger": "Attack", "clip": "Stamp"},
            {"whenField": "BossLevel2.isAttacking", "until": "Attack", "clip": "Gather", "hold": True}]},
        "BossLevel2Rider": {"locomotion": {"idle": "Sit", "speedParameters": []}, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, hit, {"trigger": "Throw", "clip": "Throw"}]},
        "Dog": {"locomotion": runner, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"trigger": "Skill", "clip": "Skill"},
            {"trigger": "Attack", "clip": "Bite"}, {"when": "IsJumping", "clip": "Jump"},
            {"when": "IsSitting", "clip": "Sit"}]},
        "Bystander": {"locomotion": {**runner, "runningParameter": "IsRunning"}, "states": [
            {"when": "IsDying", "clip": "Dying", "hold": True}, {"when": "IsHurting", "clip": "Hurting"},
            {"when": "IsDancing", "clip": "Dance"}, {"when": "IsSitting", "clip": "Sit"},
            {"when": "IsWaiting", "clip": "Wait"}, {"when": "IsJumping", "clip": "Jump", "then": "Fall"}]},
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    sizes = {}
    hold = [("Pistol", "handR", pistol), ("Shotgun", "handR", shotgun)]
    player_extra = {f"Punch{n}": (h_punch(n), 0.42, False) for n in range(1, 5)}
    player_extra.update({
        "Idle": (h_idle("fists"), 2.0, True),
        "Block": (h_block, 1.0, True),
        "PistolAim": (h_aim("pistol"), 1.5, True), "PistolShot": (h_shot("pistol"), 0.3, False),
        "ShotgunAim": (h_aim("shotgun"), 1.5, True), "ShotgunShot": (h_shot("shotgun"), 0.5, False),
        "Throw": (h_throw("none"), 0.7, False), "Jump": (h_jump, 0.5, False), "Fall": (h_fall, 0.8, True),
        "Walk": (h_walk("none"), 1.0, True), "Run": (h_walk("none", run=True), 0.62, True),
    })
    cast = []
    cast.append(("Player", lambda: humanoid_model("Player", "player", "none", hold, player_extra)))
    sitwait = {"Sit": (h_sit, 3.0, True), "Wait": (h_wait, 2.0, True)}
    for name, style, props in (
        ("EnemyMeleeStrike", "fists", []),
        ("EnemyMeleeSpear", "spear", [("Spear", "handR", spear)]),
        ("EnemyMeleeBat", "bat", [("Bat", "handR", bat)]),
        ("EnemyMeleeKnife", "knife", [("Knife", "handR", knife)]),
    ):
        extra = {"Attack": (h_swing(style), 0.7, False)}
        extra.update(sitwait)
        cast.append((name, lambda n=name, s=style, p=props, e=extra: humanoid_model(n, "thug", s, p, e)))
    cast.append(("EnemyShooter", lambda: humanoid_model("EnemyShooter", "thug", "pistol", [("Pistol", "handR", pistol)],
                                                        {"Shot": (h_shot("pistol"), 0.35, False), "Idle": (h_aim("pistol"), 1.5, True)})))
    cast.append(("EnemyThrower", lambda: humanoid_model("EnemyThrower", "thug", "rock", [("Rock", "handR", rock)],
                                                        {"Throw": (h_throw("rock"), 0.9, False)}, bulk=1.15)))
    cast.append(("EnemyCharger", lambda: humanoid_model("EnemyCharger", "thug", "fists", [],
                                                        {"Attack": (h_swing("fists"), 0.7, False), "Charge": (boss_dash, 0.5, True)}, bulk=1.2)))
    boss_extra = {f"WindUp{n}": (boss_wind(n), 1.0, False) for n in (1, 2, 3)}
    boss_extra.update({"Discus": (brute_discus, 1.2, False), "Slam": (brute_slam, 1.9, False), "Hurl": (brute_hurl, 2.6, False),
                       "Dash": (boss_dash, 0.6, True), "CombatIdle": (boss_combat_idle, 1.4, True),
                       "Idle": (h_idle("none"), 2.0, True), "Walk": (brute_walk, 1.2, True), "Stun": (brute_stun, 1.6, True),
                       "Dying": (brute_dying, 1.6, False)})
    cast.append(("BossLevel1", lambda: humanoid_model("BossLevel1", "boss", "fists", [], boss_extra, scale=1.5, bulk=1.45, big_fists=True,
                                                      head_size=0.8, hair=False, bare_arms=True, gear=brute_gear)))
    cast.append(("BossLevel2Rider", lambda: humanoid_model("BossLevel2Rider", "thug", "spear", [("Spear", "handR", spear)],
                                                           {"Throw": (rider_throw, 0.9, False), "Hit": (seated(h_hit("spear")), 0.4, False),
                                                            "Sit": (h_sit, 3.0, True)}, scale=0.85,
                                                           gear=captain_gear)))
    bystander_extra = {"Dance": (h_dance, 1.2, True), "Hurting": (h_hurting, 2.0, True), "Jump": (h_jump, 0.5, False), "Fall": (h_fall, 0.8, True)}
    bystander_extra.update(sitwait)
    cast.append(("Bystander", lambda: humanoid_model("Bystander", "civil", "none", [], bystander_extra, scale=0.95)))

    def beast(name, palette, height, length, width, clips, **kw):
        wings = kw.pop("wings", False)
        s = quadruped(height, length, width, wings=wings)
        body = quadruped_mesh(s, palette, height, length, width, wings=wings, **kw)
        if wings:
            clips = {k: (q_wings_folded(fn) if k != "Fly" else fn, d, l) for k, (fn, d, l) in clips.items()}
        return write_model(name, s, body, [], clips)

    def quad_clips(h, extra):
        c = {"Idle": (q_idle, 2.0, True), "Walk": (q_walk(False), 0.8, True), "Run": (q_walk(True), 0.45, True),
             "Bite": (q_bite, 0.5, False), "Dying": (q_dying(h), 1.0, False)}
        c.update(extra)
        return c

    cast.append(("Dog", lambda: beast("Dog", four_legged((1.0, 1.0, 1.0), (0.95, 0.9, 0.82), (0.25, 0.16, 0.1)), 0.42, 0.8, 0.3,
                                      quad_clips(0.42, {"Jump": (q_jump, 0.5, False), "Skill": (q_skill, 0.8, False), "Sit": (q_sit, 2.0, True)}), snout=0.22)))
    cast.append(("EnemyAnimal", lambda: beast("EnemyAnimal", four_legged((1.0, 1.0, 1.0), (0.75, 0.7, 0.65), (0.18, 0.15, 0.14)), 0.55, 1.1, 0.4,
                                              quad_clips(0.55, {}), snout=0.26, mane=True)))
    cast.append(("EnemyAnimalCharge", lambda: beast("EnemyAnimalCharge", four_legged((1.0, 1.0, 1.0), (0.4, 0.38, 0.36), (0.12, 0.1, 0.1)), 0.75, 1.5, 0.75,
                                                    quad_clips(0.75, {}), snout=0.16, horns=True, ears=False)))
    cast.append(("BossLevel2", lambda: beast("BossLevel2", four_legged((1.0, 1.0, 1.0), (0.6, 0.5, 0.4), (0.2, 0.15, 0.12), wing=(0.55, 0.3, 0.25)), 1.0, 2.6, 1.1,
                                             quad_clips(1.0, {"Fly": (q_fly, 0.9, True), "Gather": (mount_gather, 0.6, False),
                                                              "Stamp": (mount_stamp, 0.9, False), "Idle": (mount_idle, 1.6, True),
                                                              "Dying": (mount_dying(1.0), 1.2, False)}), snout=0.14, horns=True, ears=False, wings=True, mane=True, saddle=True)))
    only = set(sys.argv[1:])
    for name, make in cast:
        if only and name not in only:
            continue
        path, size = make()
        sizes[name] = size
        print(f"{os.path.relpath(path, ROOT)}: {size} bytes")
    with open(os.path.join(OUT, "animation-states.json"), "w") as f:
        json.dump(states_table(), f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
