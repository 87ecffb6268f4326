#!/usr/bin/env python3
"""Draws the scene library's lens-flare pictures: the glows 101 to 105 and
the chain sprites 106, 107, 110, 118 and 119 (RGB PNG, 105 a 24-bit BMP),
written into glview/resources/. Grey levels become the sprites' alpha, so
black is clear and white is opaque.

Run from gl/glview: python3 tools/draw_flares.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "glview", "resources")


def clamp(v):
    return max(0, min(255, int(round(v))))


def picture(size, shade):
    """Rows of (r, g, b) of shade(u, v), u and v from -1 to 1 across the picture."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u = (x + 0.5) / size * 2 - 1
            v = (y + 0.5) / size * 2 - 1
            row.append(tuple(clamp(c * 255) for c in shade(u, v)))
        rows.append(row)
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):  # bottom row first
        line = bytes(c for (r, g, b) in row for c in (b, g, r))
        pixels += line + b"\x00" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels)


def radius(u, v):
    return math.hypot(u, v)


def glow(u, v):
    g = max(0.0, 1 - radius(u, v)) ** 2.2
    return (g, g, g)


def star_glow(u, v):
    r = radius(u, v)
    a = math.atan2(v, u)
    rays = max(0.0, math.cos(a * 4)) ** 24 * max(0.0, 1 - r) ** 0.8
    g = min(1.0, max(0.0, 1 - r) ** 3 + 0.6 * rays)
    return (g, g, g)


def ringed_glow(u, v):
    r = radius(u, v)
    core = max(0.0, 1 - r * 1.6) ** 2.5
    ring = math.exp(-((r - 0.8) / 0.05) ** 2) * 0.5
    g = min(1.0, core + ring)
    return (g, g * 0.95, g * 0.85)


def halo_glow(u, v):
    r = radius(u, v)
    g = min(1.0, max(0.0, 1 - r) ** 4 + 0.35 * math.exp(-((r - 0.55) / 0.12) ** 2))
    return (g, g, g)


def small_glow(u, v):
    g = max(0.0, 1 - radius(u, v)) ** 1.6
    return (g, g, g)


def thin_ring(u, v):
    g = math.exp(-((radius(u, v) - 0.75) / 0.06) ** 2)
    return (g, g, g)


def soft_disc(u, v):
    r = radius(u, v)
    g = 1.0 if r < 0.7 else max(0.0, 1 - (r - 0.7) / 0.3)
    return (g * 0.8, g * 0.8, g * 0.8)


def hexagon(u, v):
    a = math.atan2(v, u)
    r = radius(u, v)
    edge = math.cos(math.pi / 6) / math.cos((a % (math.pi / 3)) - math.pi / 6)
    g = 0.7 if r < 0.8 * edge else max(0.0, 0.7 - (r - 0.8 * edge) / 0.08)
    return (g, g, g)


def streak(u, v):
    g = math.exp(-(v / 0.05) ** 2) * max(0.0, 1 - abs(u)) + max(0.0, 1 - radius(u, v) * 3) ** 2
    g = min(1.0, g)
    return (g, g, g)


def soft_ring(u, v):
    g = math.exp(-((radius(u, v) - 0.6) / 0.18) ** 2) * 0.8
    return (g, g, g)


PICTURES = [
    (101, 128, glow, "png"),
    (102, 128, star_glow, "png"),
    (103, 256, ringed_glow, "png"),
    (104, 128, halo_glow, "png"),
    (105, 64, small_glow, "bmp"),
    (106, 128, thin_ring, "png"),
    (107, 128, soft_disc, "png"),
    (110, 128, hexagon, "png"),
    (118, 128, streak, "png"),
    (119, 128, soft_ring, "png"),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, size, shade, kind in PICTURES:
        rows = picture(size, shade)
        path = os.path.join(OUT, "flare%d.%s" % (number, kind))
        (write_png if kind == "png" else write_bmp)(path, rows)


if __name__ == "__main__":
    main()
