#!/usr/bin/env python3
"""Draws the signal generator's icons as PNG files (drivers/simdrv/data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 1000 (the About box's) and 1001 (the window's) of the
simdrv library when it is built. Both are 32 x 32 pixels: a screen with a
sine wave and a square wave. The canvas comes from the framework's stock
icon drawing tool.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
SCREEN = (0, 48, 0)
GRID = (0, 96, 0)
SINE = (96, 255, 96)
SQUARE = (255, 208, 64)
CASE = (192, 192, 192)
SHADE = (128, 128, 128)


def wave(c, x0, x1, mid, amp, colour):
    last = None
    for x in range(x0, x1):
        y = int(round(mid - amp * math.sin((x - x0) * 2 * math.pi / (x1 - x0))))
        if last is not None:
            c.line(x - 1, last, x, y, colour)
        last = y


def square(c, x0, x1, top, bottom, colour):
    half = (x1 - x0) // 2
    c.line(x0, bottom, x0, top, colour)
    c.line(x0, top, x0 + half, top, colour)
    c.line(x0 + half, top, x0 + half, bottom, colour)
    c.line(x0 + half, bottom, x1 - 1, bottom, colour)


def draw_generator(c, big_screen):
    c.rect(1, 3, 30, 26, CASE)
    c.frame(1, 3, 30, 26, INK)
    c.line(2, 27, 29, 27, SHADE)
    h = 20 if big_screen else 16
    c.rect(4, 6, 24, h, SCREEN)
    c.frame(3, 5, 26, h + 2, SHADE)
    for x in (10, 16, 22):
        for y in range(6, 6 + h, 2):
            c.put(x, y, GRID)
    wave(c, 4, 28, 6 + h // 3, h // 4, SINE)
    square(c, 5, 27, 6 + 2 * h // 3 - 2, 6 + h - 3, SQUARE)
    if not big_screen:
        for x in (6, 12, 18, 24):
            c.disc(x + 1.5, 25.5, 1.5, INK)


def main():
    out = os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, big in (('about.png', True), ('window.png', False)):
        c = Canvas(32)
        draw_generator(c, big)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
