#!/usr/bin/env python3
"""Makes the game's short sound clips (run once; the WAV files are committed).

Mono 16-bit, synthesised from noise and tones with fixed seeds so a re-run
gives the same files: the weapon clips at 44.1 kHz from one shared seed, the
world's clips (steps, blows, blocks, hits taken, deaths, throws, doors and
dialogue typing) at 22.05 kHz, each from its own seed so adding one never
changes another.
"""
import math
import os
import random
import struct
import wave

RATE = 44100
WORLD_RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples, rate=RATE, level=0.85):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = level / peak
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples))


def lowpass(samples, amount):
    out, y = [], 0.0
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def envelope(i, attack, decay, rate=RATE):
    t = i / rate
    return min(1.0, t / attack) * math.exp(-t / decay)


def highpass(samples, amount):
    return [s - l for s, l in zip(samples, lowpass(samples, amount))]


# --- the world's clips, at WORLD_RATE ---------------------------------------

def world_envelope(i, attack, decay):
    return envelope(i, attack, decay, WORLD_RATE)


def step(rng):
    # A soft scuff of a sole on stone: low filtered noise and a faint knock.
    n = int(0.09 * WORLD_RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.18)
    out = []
    for i in range(n):
        t = i / WORLD_RATE
        knock = math.sin(2 * math.pi * 95 * t) * world_envelope(i, 0.002, 0.02)
        out.append(noise[i] * world_envelope(i, 0.004, 0.025) + 0.5 * knock)
    return out


def blow(rng):
    # A punch landing: a deep thud with a slap on top, shorter than the swing.
    n = int(0.16 * WORLD_RATE)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    body = lowpass(noise, 0.1)
    out = []
    for i in range(n):
        t = i / WORLD_RATE
        thud = math.sin(2 * math.pi * (110 - 200 * t) * t) * world_envelope(i, 0.001, 0.045)
        slap = noise[i] * world_envelope(i, 0.0003, 0.006)
        out.append(1.1 * thud + 1.4 * body[i] * world_envelope(i, 0.001, 0.03) + 0.5 * slap)
    return out


def block(rng):
    # A blow caught on the guard: a dull knock with a short ring.
    n = int(0.14 * WORLD_RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.3)
    out = []
    for i in range(n):
        t = i / WORLD_RATE
        ring = (math.sin(2 * math.pi * 620 * t) + 0.6 * math.sin(2 * math.pi * 930 * t)) * world_envelope(i, 0.001, 0.03)
        knock = math.sin(2 * math.pi * 180 * t) * world_envelope(i, 0.001, 0.02)
        out.append(0.5 * ring + knock + 0.6 * noise[i] * world_envelope(i, 0.0005, 0.01))
    return out


def hurt(rng):
    # Taking a hit: a heavy impact and a short grunt-like tone that falls.
    n = int(0.22 * WORLD_RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.12)
    out, phase = [], 0.0
    for i in range(n):
        t = i / WORLD_RATE
        phase += 2 * math.pi * (210 - 260 * t) / WORLD_RATE
        grunt = (math.sin(phase) + 0.4 * math.sin(2 * phase)) * world_envelope(i, 0.01, 0.07)
        out.append(1.3 * noise[i] * world_envelope(i, 0.001, 0.03) + 0.6 * grunt)
    return out


def death(rng):
    # A body going down: a long falling groan and a thump as it lands.
    n = int(0.7 * WORLD_RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.08)
    out, phase = [], 0.0
    land = int(0.45 * WORLD_RATE)
    for i in range(n):
        t = i / WORLD_RATE
        phase += 2 * math.pi * (170 - 130 * t) / WORLD_RATE
        groan = (math.sin(phase) + 0.3 * math.sin(3 * phase)) * world_envelope(i, 0.03, 0.2)
        thump = 0.0
        if i >= land:
            k = i - land
            thump = (1.5 * noise[i] + math.sin(2 * math.pi * 70 * k / WORLD_RATE)) * world_envelope(k, 0.001, 0.05)
        out.append(0.5 * groan + thump)
    return out


def throw(rng):
    # Something thrown: a rising then falling whoosh of filtered noise.
    n = int(0.3 * WORLD_RATE)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    out, y = [], 0.0
    for i in range(n):
        t = i / n
        y += (0.05 + 0.35 * math.sin(math.pi * t)) * (noise[i] - y)
        out.append(y * math.sin(math.pi * t) ** 2)
    return highpass(out, 0.02)


def door(rng):
    # A wooden door swinging: a creak (a wavering squeak) and a soft knock at the end.
    n = int(0.55 * WORLD_RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.2)
    out, phase = [], 0.0
    knock_at = int(0.42 * WORLD_RATE)
    for i in range(n):
        t = i / WORLD_RATE
        phase += 2 * math.pi * (380 + 90 * math.sin(2 * math.pi * 7 * t) + 120 * t) / WORLD_RATE
        creak = math.sin(phase) * (0.5 + 0.5 * math.sin(2 * math.pi * 23 * t)) * min(1.0, t / 0.05) * max(0.0, 1 - t / 0.42)
        knock = 0.0
        if i >= knock_at:
            k = i - knock_at
            knock = (noise[i] + math.sin(2 * math.pi * 120 * k / WORLD_RATE)) * world_envelope(k, 0.001, 0.03)
        out.append(0.35 * creak + knock)
    return out


def type_tick(rng):
    # One typed letter of a conversation: a tiny soft tick.
    n = int(0.02 * WORLD_RATE)
    return [math.sin(2 * math.pi * 1400 * i / WORLD_RATE) * world_envelope(i, 0.0004, 0.004)
            + 0.2 * rng.uniform(-1, 1) * world_envelope(i, 0.0002, 0.002) for i in range(n)]


WORLD_CLIPS = (
    ("step", step, 101, 0.6),
    ("blow", blow, 102, 0.85),
    ("block", block, 103, 0.8),
    ("hurt", hurt, 104, 0.85),
    ("death", death, 105, 0.8),
    ("throw", throw, 106, 0.7),
    ("door", door, 107, 0.7),
    ("type", type_tick, 108, 0.5),
)


def punch(rng):
    n = int(0.18 * RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.08)
    out = []
    for i in range(n):
        t = i / RATE
        thump = math.sin(2 * math.pi * (140 - 300 * t) * t) * envelope(i, 0.002, 0.05)
        out.append(0.8 * thump + 1.6 * noise[i] * envelope(i, 0.001, 0.02))
    return out


def pistol(rng):
    n = int(0.3 * RATE)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    body = lowpass(noise, 0.25)
    out = []
    for i in range(n):
        t = i / RATE
        crack = noise[i] * envelope(i, 0.0005, 0.012)
        tail = body[i] * envelope(i, 0.001, 0.07)
        tone = math.sin(2 * math.pi * 220 * t) * envelope(i, 0.001, 0.03)
        out.append(crack + 1.2 * tail + 0.3 * tone)
    return out


def shotgun(rng):
    n = int(0.55 * RATE)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    boom = lowpass(noise, 0.05)
    mid = lowpass(noise, 0.3)
    out = []
    for i in range(n):
        t = i / RATE
        low = math.sin(2 * math.pi * (70 - 40 * t) * t) * envelope(i, 0.002, 0.12)
        out.append(2.5 * boom[i] * envelope(i, 0.001, 0.16) + 0.9 * mid[i] * envelope(i, 0.0005, 0.03) + 0.6 * low)
    return out


def click(rng):
    n = int(0.04 * RATE)
    return [math.sin(2 * math.pi * 1800 * i / RATE) * envelope(i, 0.0005, 0.008) + 0.1 * rng.uniform(-1, 1)
            * envelope(i, 0.0002, 0.003) for i in range(n)]


if __name__ == "__main__":
    rng = random.Random(20261222)
    for name, make in (("punch", punch), ("pistol", pistol), ("shotgun", shotgun), ("click", click)):
        write(name, make(rng))
        print("wrote", name + ".wav")
    for name, make, seed, level in WORLD_CLIPS:
        write(name, make(random.Random(seed)), WORLD_RATE, level)
        print("wrote", name + ".wav")
