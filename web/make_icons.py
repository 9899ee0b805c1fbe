#!/usr/bin/env python3
"""Draws the installable app's icons (PNG, 192 and 512 pixels) into the folder given.

A fist-red disc on the game's dark blue with a white knuckle band of four rounded
knuckles, drawn at four samples a pixel; the mark stays inside the middle 80% so the
icon also serves as a maskable one.
"""
import struct
import sys
import zlib
from pathlib import Path

BACKGROUND = (27, 31, 42)
DISC = (214, 78, 46)
RIM = (150, 44, 28)
KNUCKLE = (244, 236, 220)


def colour_at(x, y):
    """The colour at (x, y) in the unit square."""
    dx, dy = x - 0.5, y - 0.5
    r2 = dx * dx + dy * dy
    if r2 > 0.36 * 0.36:
        return BACKGROUND
    if r2 > 0.32 * 0.32:
        return RIM
    # Four knuckles in a row over a palm bar.
    for i in range(4):
        cx = 0.335 + i * 0.11
        if (x - cx) ** 2 + (y - 0.44) ** 2 < 0.055 ** 2:
            return KNUCKLE
    if 0.29 < x < 0.71 and 0.44 < y < 0.60:
        return KNUCKLE
    if 0.36 < x < 0.64 and 0.60 <= y < 0.66:
        return KNUCKLE
    return DISC


def draw(size):
    rows = []
    samples = ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            total = [0, 0, 0]
            for sx, sy in samples:
                c = colour_at((px + sx) / size, (py + sy) / size)
                for k in range(3):
                    total[k] += c[k]
            row.extend(t // len(samples) for t in total)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    folder.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        target = folder / f"icon-{size}.png"
        target.write_bytes(png(size, draw(size)))
        print(f"wrote {target}")


if __name__ == "__main__":
    main()
