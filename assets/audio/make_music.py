#!/usr/bin/env python3
"""Makes the game's music loops (run once; the WAV files are committed).

Four loops of four bars, one for each mood: the menu, a fight, a boss and the
closing pages. Each is mono at 22.05 kHz, synthesised from a few simple
instruments with fixed seeds, so a re-run gives the same files, and stored as
IMA ADPCM (4 bits a sample): a quarter of 16-bit PCM, which matters on a
phone's download, and read by the same WAV loader as the sound clips.

A loop is rendered into a ring as long as the loop, so a note still ringing at
the end goes on at the start and the seam cannot be heard.
"""
import math
import os
import random
import struct

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))

# --- notes and instruments ----------------------------------------------------

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def hz(note):
    """'A4', 'Bb2', 'F#3' -> frequency."""
    name, rest = note[0], note[1:]
    semitone = NOTE_NAMES[name]
    while rest and rest[0] in "b#":
        semitone += -1 if rest[0] == "b" else 1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semitone
    return 440.0 * 2 ** ((midi - 69) / 12)


def beat_for(bpm):
    """A beat of about `bpm`, nudged so a four-bar loop fills whole ADPCM blocks: a
    padded last block would put a click at the seam of a player that ignores the
    fact chunk."""
    exact = 16 * 60 / bpm * RATE
    return round(exact / SAMPLES_PER_BLOCK) * SAMPLES_PER_BLOCK / RATE / 16


class Ring:
    def __init__(self, seconds):
        self.samples = [0.0] * int(round(seconds * RATE))

    def add(self, start, values):
        n = len(self.samples)
        first = int(round(start * RATE))
        for i, v in enumerate(values):
            self.samples[(first + i) % n] += v


def pluck(freq, length, harmonics=4, decay=0.35, level=1.0):
    """A bright attack fading away: bass lines and arpeggios."""
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.004) * math.exp(-t / decay) * min(1.0, (n - i) / (0.02 * RATE))
        s = sum(math.sin(2 * math.pi * freq * k * t) / k for k in range(1, harmonics + 1))
        out.append(level * env * s)
    return out


def pad(freqs, length, level=1.0, attack=0.5):
    """Slow, soft chords: two slightly detuned triangles a note."""
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * min(1.0, (n - i) / (0.4 * RATE))
        s = 0.0
        for f in freqs:
            for detune in (0.997, 1.003):
                phase = (f * detune * t) % 1.0
                s += 4 * abs(phase - 0.5) - 1
        out.append(level * env * s / (2 * len(freqs)))
    return out


def bell(freq, length, level=1.0):
    """A struck, ringing tone for melodies: inharmonic partials decaying apart."""
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.002) * min(1.0, (n - i) / (0.05 * RATE))
        s = (math.sin(2 * math.pi * freq * t) * math.exp(-t / 0.9)
             + 0.5 * math.sin(2 * math.pi * freq * 2.76 * t) * math.exp(-t / 0.3)
             + 0.25 * math.sin(2 * math.pi * freq * 5.4 * t) * math.exp(-t / 0.12))
        out.append(level * env * s)
    return out


def kick(level=1.0):
    n = int(0.25 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = 45 + 80 * math.exp(-t / 0.03)
        phase += 2 * math.pi * freq / RATE
        out.append(level * min(1.0, t / 0.002) * math.sin(phase) * math.exp(-t / 0.09))
    return out


def noise_hit(rng, length, decay, brightness, tone=0.0, level=1.0):
    """Snares and hats: noise (brighter with `brightness` near 1) over an optional tone."""
    n = int(length * RATE)
    out, low = [], 0.0
    for i in range(n):
        t = i / RATE
        white = rng.uniform(-1, 1)
        low += (1 - brightness) * (white - low)
        s = white - low if brightness > 0.5 else low
        if tone:
            s = 0.6 * s + 0.6 * math.sin(2 * math.pi * tone * t) * math.exp(-t / 0.05)
        out.append(level * min(1.0, t / 0.002) * s * math.exp(-t / decay))
    return out


def lowpass(samples, amount):
    """Round the ring: the filter runs through the loop twice and keeps the second
    pass, so its start carries on from its end."""
    out, y = [], 0.0
    for s in samples + samples:
        y += amount * (s - y)
        out.append(y)
    return out[len(samples):]


# --- the loops ----------------------------------------------------------------

def chords_of(progression):
    return [[hz(n) for n in chord.split()] for chord in progression]


def menu():
    # Calm harbour evening: slow chords, a quiet arpeggio, a bass on the bar.
    beat = beat_for(96)
    ring = Ring(16 * beat)
    chords = chords_of(["A3 C4 E4", "F3 A3 C4", "C4 E4 G4", "G3 B3 D4"])
    for bar, chord in enumerate(chords):
        start = bar * 4 * beat
        ring.add(start, pad(chord, 4 * beat + 0.3, level=0.5, attack=0.8))
        ring.add(start, pluck(chord[0] / 4, 3.5 * beat, harmonics=3, decay=0.9, level=0.5))
        for step in range(8):
            note = chord[[0, 1, 2, 1][step % 4]] * (2 if step >= 4 else 1)
            ring.add(start + step * beat / 2, pluck(note, beat, harmonics=2, decay=0.25, level=0.22))
    return ring.samples


def fight(rng):
    # Driving: eighth-note bass, a backbeat, hats, a short stab at each bar.
    beat = beat_for(132)
    ring = Ring(16 * beat)
    roots = ["D2", "D2", "Bb1", "C2"]
    stabs = chords_of(["D4 F4 A4", "D4 F4 A4", "Bb3 D4 F4", "C4 E4 G4"])
    for bar in range(4):
        start = bar * 4 * beat
        root = hz(roots[bar])
        for step in range(8):
            octave = 2 if step in (3, 7) else 1
            ring.add(start + step * beat / 2, pluck(root * octave, beat / 2, harmonics=5, decay=0.12, level=0.55))
        for b in range(4):
            ring.add(start + b * beat, kick(level=0.8 if b in (0, 2) else 0.35))
            if b in (1, 3):
                ring.add(start + b * beat, noise_hit(rng, 0.2, 0.06, 0.3, tone=190, level=0.5))
        for step in range(8):
            ring.add(start + step * beat / 2, noise_hit(rng, 0.05, 0.015, 0.9, level=0.18))
        ring.add(start, pad(stabs[bar], beat * 0.9, level=0.45, attack=0.01))
        ring.add(start + 2.5 * beat, pad(stabs[bar], beat * 0.4, level=0.3, attack=0.01))
    return ring.samples


def boss(rng):
    # Heavy and uneasy: sixteenth-note bass on E with a half step up, four on the floor, toms.
    beat = beat_for(140)
    ring = Ring(16 * beat)
    dread = chords_of(["E3 G3 Bb3", "E3 G3 Bb3", "F3 Ab3 C4", "E3 G3 B3"])
    for bar in range(4):
        start = bar * 4 * beat
        root = hz("F1" if bar == 2 else "E1")
        for step in range(16):
            accent = 0.6 if step % 4 == 0 else 0.38
            ring.add(start + step * beat / 4, pluck(root * (2 if step % 8 == 6 else 1), beat / 4,
                                                    harmonics=6, decay=0.07, level=accent))
        for b in range(4):
            ring.add(start + b * beat, kick(level=0.85))
            if b in (1, 3):
                ring.add(start + b * beat, noise_hit(rng, 0.25, 0.08, 0.3, tone=170, level=0.55))
        ring.add(start, pad(dread[bar], 4 * beat + 0.2, level=0.35, attack=0.3))
        if bar == 3:
            for k, tom in enumerate(["A2", "G2", "E2", "D2"]):
                ring.add(start + 3 * beat + k * beat / 4, pluck(hz(tom), beat / 2, harmonics=1, decay=0.1, level=0.5))
    return ring.samples


def closing():
    # Home again: a warm major progression and a bell melody.
    beat = beat_for(84)
    ring = Ring(16 * beat)
    chords = chords_of(["C3 G3 E4", "G2 D3 B3", "A2 E3 C4", "F2 C3 A3"])
    melody = [("E5", 0, 1.5), ("D5", 1.5, 0.5), ("C5", 2, 2),
              ("D5", 4, 1.5), ("B4", 5.5, 0.5), ("G4", 6, 2),
              ("C5", 8, 1.5), ("B4", 9.5, 0.5), ("A4", 10, 2),
              ("F4", 12, 1), ("A4", 13, 1), ("G4", 14, 2)]
    for bar, chord in enumerate(chords):
        ring.add(bar * 4 * beat, pad(chord, 4 * beat + 0.4, level=0.55, attack=0.6))
    for note, at, length in melody:
        ring.add(at * beat, bell(hz(note), length * beat + 0.6, level=0.35))
    return ring.samples


# --- IMA ADPCM in a WAV file --------------------------------------------------

STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80,
         88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
         658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
         3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289,
         16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767]
INDEX_CHANGE = [-1, -1, -1, -1, 2, 4, 6, 8]
BLOCK_BYTES = 512
SAMPLES_PER_BLOCK = (BLOCK_BYTES - 4) * 2 + 1


def encode_ima(pcm):
    """Blocks of one header sample and packed nibbles; a loop fills whole blocks (see beat_for)."""
    assert len(pcm) % SAMPLES_PER_BLOCK == 0
    padded = pcm
    out = bytearray()
    index = 0
    for first in range(0, len(padded), SAMPLES_PER_BLOCK):
        block = padded[first:first + SAMPLES_PER_BLOCK]
        predictor = block[0]
        out += struct.pack("<hBB", predictor, index, 0)
        nibbles = []
        for sample in block[1:]:
            step = STEPS[index]
            diff = sample - predictor
            nibble = 0
            if diff < 0:
                nibble, diff = 8, -diff
            delta = step >> 3
            for bit in (4, 2, 1):
                if diff >= step:
                    nibble |= bit
                    diff -= step
                    delta += step
                step >>= 1
            predictor += -delta if nibble & 8 else delta
            predictor = max(-32768, min(32767, predictor))
            index = max(0, min(88, index + INDEX_CHANGE[nibble & 7]))
            nibbles.append(nibble)
        for k in range(0, len(nibbles), 2):
            out.append(nibbles[k] | (nibbles[k + 1] << 4))
    return bytes(out)


def write(name, samples, level=0.7):
    # A gentle low pass takes the synthesis' edge off; the level leaves room for the effects.
    samples = lowpass(samples, 0.55)
    peak = max(1e-9, max(abs(s) for s in samples))
    pcm = [int(max(-1.0, min(1.0, s * level / peak)) * 32767) for s in samples]
    data = encode_ima(pcm)
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, RATE, RATE * BLOCK_BYTES // SAMPLES_PER_BLOCK, BLOCK_BYTES, 4, 2,
                      SAMPLES_PER_BLOCK)
    fact = struct.pack("<I", len(pcm))
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", len(fact)) + fact
            + b"data" + struct.pack("<I", len(data)) + data)
    with open(os.path.join(HERE, name + ".wav"), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    write("music-menu", menu())
    write("music-fight", fight(random.Random(31)))
    write("music-boss", boss(random.Random(47)))
    write("music-closing", closing())


if __name__ == "__main__":
    main()
