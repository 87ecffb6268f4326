#!/usr/bin/env python3
"""Draws the icons of the particle effects library (vi_particles) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources 1000 to
1011 when it is built: 1000 (20 x 20) and 1001 (40 x 40) are the library's,
then a 20 and a 40 pixel picture of smoke, fire, sparkle, blast and the
billboard in that order. The canvas is the one of the small instrument
libraries' drawing tool.
"""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'frame_icons', os.path.join(HERE, '..', '..', 'frame', 'tools', 'draw_icons.py'))
frame_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frame_icons)
Canvas = frame_icons.Canvas

BLACK, WHITE, DARK = frame_icons.BLACK, frame_icons.WHITE, frame_icons.DARK
RED, YELLOW, BLUE = frame_icons.RED, frame_icons.YELLOW, frame_icons.BLUE
GREY = (170, 170, 170)
LIGHT = (215, 215, 215)
ORANGE = (255, 140, 0)


def s(c, v):
    return v * c.width // 40


def puffs(c, at, ink):
    for (x, y, r) in at:
        c.disc(s(c, x), s(c, y), max(1, s(c, r)), ink)


def library(c):
    """The library: a puff, a flame and a spark."""
    puffs(c, [(12, 12, 7), (18, 8, 5)], GREY)
    flame(c, 26, 36, 9, 20)
    spark_star(c, 10, 30, 6)


def smoke(c):
    puffs(c, [(20, 34, 5), (17, 25, 7), (22, 15, 8), (18, 7, 6)], GREY)
    puffs(c, [(21, 24, 3), (24, 13, 3)], LIGHT)


def flame(c, x, base, half, height):
    for k in range(s(c, height)):
        t = k / max(1, s(c, height))
        w = int(s(c, half) * (1 - t) ** 0.7)
        ink = YELLOW if t > 0.45 else ORANGE if t > 0.15 else RED
        c.line(s(c, x) - w, s(c, base) - k, s(c, x) + w, s(c, base) - k, ink)


def fire(c):
    flame(c, 20, 37, 14, 34)
    flame(c, 20, 37, 6, 18)


def spark_star(c, x, y, r):
    cx, cy, rr = s(c, x), s(c, y), max(1, s(c, r))
    c.line(cx - rr, cy, cx + rr, cy, YELLOW)
    c.line(cx, cy - rr, cx, cy + rr, YELLOW)
    c.put(cx, cy, WHITE)


def sparkle(c):
    for k in range(8):
        a = math.radians(k * 45 + 10)
        x1, y1 = 20 + 16 * math.cos(a), 22 - 16 * math.sin(a)
        c.line(s(c, 20), s(c, 22), s(c, int(x1)), s(c, int(y1)), ORANGE)
    for (x, y) in ((6, 10), (33, 9), (30, 33), (9, 34)):
        spark_star(c, x, y, 3)


def blast(c):
    c.disc(s(c, 20), s(c, 20), s(c, 16), ORANGE)
    c.disc(s(c, 20), s(c, 20), s(c, 10), YELLOW)
    c.disc(s(c, 20), s(c, 20), s(c, 4), WHITE)


def billboard(c):
    c.rect(s(c, 4), s(c, 5), s(c, 32), s(c, 24), BLUE)
    c.frame(s(c, 4), s(c, 5), s(c, 32), s(c, 24), BLACK)
    c.disc(s(c, 20), s(c, 17), s(c, 6), WHITE)
    c.rect(s(c, 19), s(c, 29), max(1, s(c, 2)), s(c, 9), DARK)


# The pairs by their first id: the library, then each class.
PAIRS = {1000: library, 1002: smoke, 1004: fire, 1006: sparkle, 1008: blast, 1010: billboard}


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for first, draw in PAIRS.items():
        for number, size in ((first, 20), (first + 1, 40)):
            c = Canvas(size, size)
            draw(c)
            with open(os.path.join(out, 'icon%d.png' % number), 'wb') as f:
                f.write(c.png())


if __name__ == '__main__':
    main()
