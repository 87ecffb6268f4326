#!/usr/bin/env python3
"""Draws the poster's built-in picture (vi_solid "JPEGBinary" 125) as a PNG file.

The board shows it when its section names no material image: a 128 x 128
tile of a blue-grey plate with a light border, a red and a yellow corner
and a dark cross, so that repeats, orientation and the disc's cut are easy
to see. Run it after changing the drawing; the PNG is kept in the tree in
pictures/ and stored as JPEG by the build. The canvas is the one of the
small instrument libraries' drawing tool.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'frame_icons', os.path.join(HERE, '..', '..', 'frame', 'tools', 'draw_icons.py'))
frame_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frame_icons)
Canvas = frame_icons.Canvas

SIZE = 128
PLATE = (70, 96, 140)
BORDER = (220, 228, 240)
CROSS = (24, 32, 56)
RED = (200, 40, 40)
YELLOW = (240, 200, 40)


def board():
    c = Canvas(SIZE, SIZE, PLATE)
    edge = 6
    c.rect(0, 0, SIZE, edge, BORDER)
    c.rect(0, SIZE - edge, SIZE, edge, BORDER)
    c.rect(0, 0, edge, SIZE, BORDER)
    c.rect(SIZE - edge, 0, edge, SIZE, BORDER)
    c.rect(edge, edge, 28, 28, RED)
    c.rect(SIZE - edge - 28, SIZE - edge - 28, 28, 28, YELLOW)
    mid, half = SIZE // 2, 4
    c.rect(mid - half, edge, 2 * half, SIZE - 2 * edge, CROSS)
    c.rect(edge, mid - half, SIZE - 2 * edge, 2 * half, CROSS)
    return c


def main():
    out = os.path.join(HERE, '..', 'pictures', 'picture125.png')
    with open(out, 'wb') as f:
        f.write(board().png())


if __name__ == '__main__':
    main()
