#!/usr/bin/env python3
"""Draws the particle textures of the particle effects library (vi_particles).

Run it after changing a drawing; the files are kept in the tree and become
the library's resources when it is built:

  textures/textureNNN.bmp   "BMPBINARY" 101 to 116, 64 x 64, 24-bit Windows
                            bitmaps on black (the engine makes each
                            texture's alpha channel from its brightness):
                            soft puffs of smoke, flames, glows and sparks;
  pictures/picture300.png   "JPEGBINARY" 300, 256 x 256, the billboard's
                            picture while it is edited without one.

The noise of the puffs comes from a fixed seed, so the files are the same
every run.
"""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..')
SIZE = 64


def bmp(pixels, width, height):
    """A 24-bit bottom-up Windows bitmap of rows of (r, g, b)."""
    pad = (4 - (width * 3) % 4) % 4
    body = b''
    for y in range(height - 1, -1, -1):
        row = b''.join(struct.pack('BBB', b, g, r) for (r, g, b) in pixels[y])
        body += row + b'\x00' * pad
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def png(pixels, width, height):
    import zlib
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBB', *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


def clamp(v):
    return max(0, min(255, int(round(v))))


class Noise:
    """Smooth value noise on a grid of the given cells, from a seed."""

    def __init__(self, seed, cells):
        rnd = random.Random(seed)
        self.cells = cells
        self.grid = [[rnd.random() for _ in range(cells + 1)] for _ in range(cells + 1)]

    def at(self, u, v):
        x, y = u * self.cells, v * self.cells
        i, j = min(int(x), self.cells - 1), min(int(y), self.cells - 1)
        fx, fy = x - i, y - j
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g = self.grid
        top = g[j][i] * (1 - fx) + g[j][i + 1] * fx
        bottom = g[j + 1][i] * (1 - fx) + g[j + 1][i + 1] * fx
        return top * (1 - fy) + bottom * fy


def image(shade):
    """64 x 64 pixels of shade(u, v) -> (r, g, b) floats 0..1, u and v -1..1."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            u = (x + 0.5) / SIZE * 2 - 1
            v = (y + 0.5) / SIZE * 2 - 1
            r, g, b = shade(u, v)
            row.append((clamp(r * 255), clamp(g * 255), clamp(b * 255)))
        rows.append(row)
    return rows


def falloff(d, soft):
    """1 in the middle to 0 at distance 1, softened by the power."""
    return max(0.0, 1 - d) ** soft


def puff(seed, soft, grain):
    n = Noise(seed, 6)

    def shade(u, v):
        d = math.hypot(u, v)
        k = falloff(d, soft) * (1 - grain + grain * n.at((u + 1) / 2, (v + 1) / 2))
        return (k, k, k)
    return shade


def flame(width, height, lift, colour, seed):
    """A tongue of flame: wide at the bottom, pointed at the top (v = -1 is the top row)."""
    n = Noise(seed, 5)

    def shade(u, v):
        t = (1 - v) / 2                      # 0 at the bottom, 1 at the top
        half = width * max(0.0, 1 - t) ** 0.7 * (0.85 + 0.3 * n.at((u + 1) / 2, t))
        if half <= 0:
            return (0, 0, 0)
        across = abs(u) / half
        along = abs(t - lift) / height
        k = falloff(math.hypot(across, along), 1.6)
        return tuple(c * k for c in colour)
    return shade


def glow(colour, soft):
    def shade(u, v):
        k = falloff(math.hypot(u, v), soft)
        return tuple(c * k for c in colour)
    return shade


def star(points, colour):
    def shade(u, v):
        d = math.hypot(u, v)
        a = math.atan2(v, u)
        rays = abs(math.cos(a * points / 2)) ** 24
        k = falloff(d, 3) + rays * falloff(d, 1.2) * 0.9
        return tuple(min(1.0, c * k) for c in colour)
    return shade


def ring(colour):
    def shade(u, v):
        d = math.hypot(u, v)
        k = math.exp(-((d - 0.6) / 0.18) ** 2) + 0.5 * falloff(d, 4)
        return tuple(min(1.0, c * k) for c in colour)
    return shade


WHITE = (1.0, 1.0, 1.0)
YELLOW = (1.0, 0.9, 0.55)
ORANGE = (1.0, 0.55, 0.15)
RED = (0.9, 0.3, 0.1)

# The textures by resource id: smoke 101 and 102; the fire's outer flames
# 103 and 104, its cores 105, 107, 108, 110 and 111, its tongue 109 and
# source 113; the plume and the blast glow 106; sparks 114 and 115; the
# blast burst 116; 112 a spare puff.
TEXTURES = {
    101: puff(101, 1.4, 0.45),
    102: puff(102, 1.0, 0.7),
    103: flame(0.75, 0.9, 0.3, ORANGE, 103),
    104: flame(0.6, 1.0, 0.35, RED, 104),
    105: flame(0.55, 0.7, 0.25, YELLOW, 105),
    106: glow(WHITE, 2.2),
    107: flame(0.45, 0.8, 0.3, YELLOW, 107),
    108: flame(0.65, 0.6, 0.2, WHITE, 108),
    109: flame(0.35, 1.1, 0.4, ORANGE, 109),
    110: flame(0.5, 0.75, 0.3, WHITE, 110),
    111: flame(0.6, 0.85, 0.25, YELLOW, 111),
    112: puff(112, 1.8, 0.3),
    113: glow(YELLOW, 1.5),
    114: star(4, WHITE),
    115: glow(WHITE, 4.0),
    116: ring(ORANGE),
}


def default_picture():
    """The billboard's picture while it has none: a framed board with a
    diagonal gradient and a ring, 256 x 256."""
    size = 256
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            if edge < 8:
                row.append((60, 60, 70))
                continue
            t = (x + y) / (2 * size)
            r, g, b = 40 + 120 * t, 90 + 100 * t, 160 + 80 * t
            d = math.hypot(x - size / 2, y - size / 2)
            if 60 < d < 80:
                r, g, b = 250, 250, 250
            row.append((clamp(r), clamp(g), clamp(b)))
        rows.append(row)
    return rows, size


def main():
    textures = os.path.join(ROOT, 'textures')
    os.makedirs(textures, exist_ok=True)
    for number, shade in TEXTURES.items():
        with open(os.path.join(textures, 'texture%d.bmp' % number), 'wb') as f:
            f.write(bmp(image(shade), SIZE, SIZE))
    pictures = os.path.join(ROOT, 'pictures')
    os.makedirs(pictures, exist_ok=True)
    rows, size = default_picture()
    with open(os.path.join(pictures, 'picture300.png'), 'wb') as f:
        f.write(png(rows, size, size))


if __name__ == '__main__':
    main()
