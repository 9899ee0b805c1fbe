#!/usr/bin/env python3
"""Makes the game's short sound clips (run once; the WAV files are committed).

Mono 16-bit 44.1 kHz, synthesised from noise and tones with a fixed seed so a
re-run gives the same files.
"""
import math
import os
import random
import struct
import wave

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 / peak
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples))


def lowpass(samples, amount):
    out, y = [], 0.0
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def envelope(i, attack, decay):
    t = i / RATE
    return min(1.0, t / attack) * math.exp(-t / decay)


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
