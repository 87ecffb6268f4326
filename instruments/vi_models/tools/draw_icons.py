#!/usr/bin/env python3
"""Draws the icons of the 3D model instruments library (vi_models) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources 1000 to
1027 when it is built: 1000 (20 x 20) and 1001 (40 x 40) are the library's,
then a 20 and a 40 pixel picture of each class in the order of their ids.
The canvas is the one of the small instrument libraries' drawing tool.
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

BLACK, WHITE, FACE, DARK = frame_icons.BLACK, frame_icons.WHITE, frame_icons.FACE, frame_icons.DARK
RED, GREEN, BLUE, YELLOW = frame_icons.RED, frame_icons.GREEN, frame_icons.BLUE, frame_icons.YELLOW
LIGHT = (224, 224, 224)
STEEL = (150, 160, 170)
BROWN = (120, 80, 40)


def s(c, v):
    return v * c.width // 40


def library(c):
    """The library: a pipe with a flange."""
    c.rect(s(c, 4), s(c, 16), s(c, 26), s(c, 9), STEEL)
    c.frame(s(c, 4), s(c, 16), s(c, 26), s(c, 9), BLACK)
    c.rect(s(c, 28), s(c, 8), s(c, 6), s(c, 25), FACE)
    c.frame(s(c, 28), s(c, 8), s(c, 6), s(c, 25), BLACK)


def wheel(c, blades):
    w = c.width
    cx = cy = w // 2
    for k in range(blades):
        t = 2 * math.pi * k / blades
        for r in range(2, w * 2 // 5):
            for d in (-0.25, 0, 0.25):
                c.put(cx + int(r * math.cos(t + d * r / w)), cy + int(r * math.sin(t + d * r / w)), BLUE)
    c.disc(cx, cy, max(1, w // 10), BLACK)


def ventilator(c):
    wheel(c, 4)


def mixer(c):
    w = c.width
    c.frame(s(c, 6), s(c, 10), s(c, 28), s(c, 26), BLACK)
    c.line(w // 2, 1, w // 2, s(c, 30), DARK)
    c.line(s(c, 12), s(c, 30), s(c, 28), s(c, 30), RED)


def pump(c):
    w = c.width
    c.disc(w // 2, w // 2, w * 3 // 8, STEEL)
    c.rect(w // 2, s(c, 6), w // 2 - 1, s(c, 8), STEEL)
    c.disc(w // 2, w // 2, max(1, w // 8), BLACK)


def gauge(c):
    w = c.width
    c.disc(w // 2, w // 2, w * 2 // 5, WHITE)
    for k in range(0, 271, 30):
        t = math.radians(225 - k)
        c.put(w // 2 + int(w * 0.33 * math.cos(t)), w // 2 - int(w * 0.33 * math.sin(t)), BLACK)
    c.line(w // 2, w // 2, w // 2 + w // 4, w // 2 - w // 5, RED)


def shape(c):
    w = c.width
    c.rect(s(c, 4), s(c, 20), s(c, 14), s(c, 14), BLUE)
    c.disc(s(c, 28), s(c, 14), s(c, 8), GREEN)


def tank(c):
    c.rect(s(c, 8), s(c, 6), s(c, 24), s(c, 28), STEEL)
    c.rect(s(c, 8), s(c, 20), s(c, 24), s(c, 14), BLUE)
    c.frame(s(c, 8), s(c, 6), s(c, 24), s(c, 28), BLACK)


def flange_at(c, x, y, vertical):
    if vertical:
        c.rect(x, y, s(c, 14), s(c, 4), FACE)
        c.frame(x, y, s(c, 14), s(c, 4), BLACK)
    else:
        c.rect(x, y, s(c, 4), s(c, 14), FACE)
        c.frame(x, y, s(c, 4), s(c, 14), BLACK)


def bend(c):
    c.rect(s(c, 10), s(c, 4), s(c, 8), s(c, 22), STEEL)
    c.rect(s(c, 10), s(c, 22), s(c, 26), s(c, 8), STEEL)
    flange_at(c, s(c, 7), s(c, 3), True)
    flange_at(c, s(c, 33), s(c, 19), False)


def flange(c):
    w = c.width
    c.disc(w // 2, w // 2, w * 2 // 5, FACE)
    c.disc(w // 2, w // 2, w // 6, DARK)
    for k in range(6):
        t = math.pi * k / 3
        c.disc(w // 2 + int(w * 0.3 * math.cos(t)), w // 2 + int(w * 0.3 * math.sin(t)), max(1, w // 20), BLACK)


def arrows(c, x0, y0, horizontal):
    for k in range(3):
        if horizontal:
            x = x0 + k * s(c, 10)
            c.line(x, y0, x + s(c, 4), y0 - s(c, 3), YELLOW)
            c.line(x, y0, x + s(c, 4), y0 + s(c, 3), YELLOW)
        else:
            y = y0 + k * s(c, 10)
            c.line(x0, y, x0 - s(c, 3), y - s(c, 4), YELLOW)
            c.line(x0, y, x0 + s(c, 3), y - s(c, 4), YELLOW)


def pipe(c):
    c.rect(1, s(c, 13), c.width - 2, s(c, 14), STEEL)
    c.frame(1, s(c, 13), c.width - 2, s(c, 14), BLACK)
    arrows(c, s(c, 6), s(c, 20), True)


def vertical_pipe(c):
    c.rect(s(c, 13), 1, s(c, 14), c.width - 2, STEEL)
    c.frame(s(c, 13), 1, s(c, 14), c.width - 2, BLACK)
    arrows(c, s(c, 20), s(c, 10), False)


def elbow(c):
    w = c.width
    for r in range(s(c, 12), s(c, 26)):
        for k in range(0, 91, 2):
            t = math.radians(k)
            c.put(s(c, 4) + int(r * math.cos(t)), s(c, 4) + int(r * math.sin(t)), STEEL)
    c.line(s(c, 4) + s(c, 12), s(c, 4), s(c, 4) + s(c, 26), s(c, 4), BLACK)
    c.line(s(c, 4), s(c, 4) + s(c, 12), s(c, 4), s(c, 4) + s(c, 26), BLACK)


def valve(c):
    w = c.width
    c.rect(1, s(c, 22), w - 2, s(c, 8), STEEL)
    c.line(w // 2, s(c, 8), w // 2, s(c, 22), BLACK)
    c.rect(s(c, 12), s(c, 6), s(c, 16), s(c, 3), RED)


def tree(c):
    w = c.width
    c.rect(w // 2 - s(c, 2), s(c, 26), s(c, 4), s(c, 12), BROWN)
    c.disc(w // 2, s(c, 16), s(c, 12), GREEN)


# The pairs by their first id: the library, then each class.
PAIRS = {
    1000: library, 1002: mixer, 1004: shape, 1006: ventilator, 1008: tank, 1010: bend, 1012: flange,
    1014: pipe, 1016: vertical_pipe, 1018: elbow, 1020: valve, 1022: pump, 1024: gauge, 1026: tree,
}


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
