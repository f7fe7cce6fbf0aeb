#!/usr/bin/env python3
"""Draws the small UI icons (coin, check, cross, lock, video, countdown ring) as PNGs into content/UI/.

Run again after changing a shape; the PNGs are committed so the game needs no Python."""
import math
import os
import struct
import sys
import zlib

SIZE = 128


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def draw(shade):
    """shade(x, y) -> (r, g, b, a) floats for pixel centres in -1..1, y up."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x = (px + 0.5) / SIZE * 2 - 1
            y = 1 - (py + 0.5) / SIZE * 2
            row.extend(max(0, min(255, round(c * 255))) for c in shade(x, y))
        rows.append(row)
    return rows


def edge(d, width=0.03):
    """Coverage of a shape whose signed distance is d (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d / width))


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def coin(x, y):
    r = math.hypot(x, y)
    a = edge(r - 0.92)
    inner = r < 0.68
    base = (1.0, 0.80, 0.18) if not inner else (1.0, 0.88, 0.35)
    rim = edge(abs(r - 0.68) - 0.03)
    c = tuple(b * (1 - 0.35 * rim) for b in base)
    return (*c, a)


def check(x, y):
    d = min(seg_dist(x, y, -0.6, 0.0, -0.15, -0.5), seg_dist(x, y, -0.15, -0.5, 0.65, 0.5)) - 0.16
    return (0.15, 0.8, 0.3, edge(d))


def cross(x, y):
    d = min(seg_dist(x, y, -0.6, -0.6, 0.6, 0.6), seg_dist(x, y, -0.6, 0.6, 0.6, -0.6)) - 0.16
    return (0.9, 0.15, 0.15, edge(d))


def lock(x, y):
    body = max(abs(x) - 0.55, abs(y + 0.25) - 0.42)
    shackle = abs(math.hypot(x, y - 0.2) - 0.35) - 0.1 if y > 0.2 else abs(abs(x) - 0.35) - 0.1 if y > 0.0 else 1
    d = min(body, shackle)
    hole = math.hypot(x, y + 0.25) < 0.12
    return (0.25, 0.25, 0.3, 0.0 if hole else edge(d))


def video(x, y):
    box = max(abs(x + 0.12) - 0.5, abs(y) - 0.38)
    tri = max(-(x - 0.42), abs(y) - (x - 0.42) * 0.9 - 0.05) if x > 0.38 else 1
    d = min(box, max(x - 0.95, tri))
    return (1.0, 1.0, 1.0, edge(d))


def ring(x, y):
    d = abs(math.hypot(x, y) - 0.8) - 0.14
    return (1.0, 1.0, 1.0, edge(d))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "UI")
    os.makedirs(out, exist_ok=True)
    for name, shade in [("Coin", coin), ("Check", check), ("Cross", cross), ("Lock", lock), ("Video", video), ("Ring", ring)]:
        write_png(os.path.join(out, name + ".png"), draw(shade))


if __name__ == "__main__":
    main()
