#!/usr/bin/env python3
"""Draws the icons of the model viewer library (vi_objmodel) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources when it is
built: 1000 (20 x 20) and 1001 (40 x 40) are the library's and the model
instrument's, 1100 and 1101 (16 x 16) the palette's buttons that make the
thumbnails larger and smaller. The canvas is the one of the small
instrument libraries' drawing tool.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'frame_icons', os.path.join(HERE, '..', '..', 'frame', 'tools', 'draw_icons.py'))
frame_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frame_icons)
Canvas = frame_icons.Canvas

BLACK, DARK, NAVY = frame_icons.BLACK, frame_icons.DARK, frame_icons.NAVY
FACE_TOP = (120, 170, 230)
FACE_LEFT = (60, 110, 190)
FACE_RIGHT = (30, 70, 140)


def s(c, v):
    return v * c.width // 40


def model(c):
    """A cube seen from above a corner: three shaded faces."""
    cx, top, half, depth = s(c, 20), s(c, 5), s(c, 14), s(c, 8)
    for y in range(top, top + 2 * depth):
        span = half - abs(y - top - depth) * half // depth
        for x in range(cx - span, cx + span + 1):
            c.put(x, y, FACE_TOP)
    for y in range(top + depth, top + depth + s(c, 18)):
        lift = 0
        for x in range(cx - half, cx + 1):
            lift = (x - (cx - half)) * depth // max(1, half)
            if y + lift >= top + depth and y + lift < top + depth + s(c, 18) + lift:
                c.put(x, y + lift, FACE_LEFT)
        for x in range(cx, cx + half + 1):
            lift = (cx + half - x) * depth // max(1, half)
            c.put(x, y + lift, FACE_RIGHT)


def magnifier(c, plus):
    c.disc(6, 6, 5, NAVY)
    c.disc(6, 6, 3, (255, 255, 255))
    c.rect(3, 6, 7, 1, BLACK)
    if plus:
        c.rect(6, 3, 1, 7, BLACK)
    for k in range(6):
        c.rect(10 + k, 10 + k, 2, 2, DARK)


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    pictures = [(1000, 20, model), (1001, 40, model),
                (1100, 16, lambda c: magnifier(c, True)), (1101, 16, lambda c: magnifier(c, False))]
    for number, size, draw in pictures:
        c = Canvas(size, size)
        draw(c)
        with open(os.path.join(out, 'icon%d.png' % number), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
