#!/usr/bin/env python3
"""Draws the icons of the surface effects library (vi_solidkit) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources 1000 to
1009 when it is built: 1000 (20 x 20) and 1001 (40 x 40) are the library's,
then a 20 and a 40 pixel picture of the flag, the fluid poster, the
metaballs and the water in that order. The canvas is the one of the small
instrument libraries' drawing tool.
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
RED, BLUE, NAVY = frame_icons.RED, frame_icons.BLUE, frame_icons.NAVY
CYAN = (0, 200, 220)
PURPLE = (150, 60, 200)


def s(c, v):
    return v * c.width // 40


def wave(c, y0, amplitude, ink):
    w = c.width
    for x in range(w):
        y = y0 + int(amplitude * math.sin(x * 2 * math.pi / w))
        for k in range(max(1, s(c, 3))):
            c.put(x, y + k, ink)


def library(c):
    wave(c, s(c, 26), s(c, 4), BLUE)
    c.disc(s(c, 14), s(c, 12), s(c, 7), PURPLE)


def flag(c):
    c.rect(s(c, 5), s(c, 4), max(1, s(c, 2)), s(c, 32), DARK)
    for x in range(s(c, 7), s(c, 36)):
        dy = int(s(c, 2) * math.sin((x - s(c, 7)) * 2 * math.pi / max(1, s(c, 29))))
        for y in range(s(c, 6), s(c, 22)):
            c.put(x, y + dy, RED if y < s(c, 14) else WHITE)


def fluid_poster(c):
    c.rect(s(c, 3), s(c, 3), s(c, 34), s(c, 34), NAVY)
    c.disc(s(c, 15), s(c, 16), s(c, 8), PURPLE)
    c.disc(s(c, 24), s(c, 24), s(c, 7), CYAN)


def metaball(c):
    c.disc(s(c, 14), s(c, 20), s(c, 10), PURPLE)
    c.disc(s(c, 26), s(c, 18), s(c, 8), PURPLE)
    c.disc(s(c, 12), s(c, 16), s(c, 3), WHITE)


def water(c):
    c.rect(0, s(c, 22), c.width, s(c, 18), BLUE)
    wave(c, s(c, 20), s(c, 3), CYAN)


PAIRS = {1000: library, 1002: flag, 1004: fluid_poster, 1006: metaball, 1008: water}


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
