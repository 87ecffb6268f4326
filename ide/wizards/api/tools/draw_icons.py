#!/usr/bin/env python3
"""Draws the wizard library's icons as PNG files (data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
embedded as icon resources (type 4192) of libqk_wiz.so:
- 1.png, the wizards' window icon (32 x 32): a wand over a page;
- 2.png, the target picker of the timer, owner and position page
  (30 x 30): a cross-hair in a ring;
- 3.png, the mouse cursor shown over the picker and while it is dragged
  (32 x 32, its hot spot the centre): a black cross-hair in a ring with a
  white edge, so it shows on dark and light places.
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
NAVY = (0, 0, 128)
YELLOW = (255, 208, 64)
RED = (208, 0, 0)
OUT = os.path.join(HERE, '..', 'data', 'icons')


def window_icon():
    c = Canvas(32)
    c.rect(6, 4, 18, 24, WHITE)
    c.frame(6, 4, 18, 24, GREY)
    for y in (9, 13, 17, 21):
        c.line(9, y, 20, y, NAVY)
    c.line(14, 29, 29, 14, BLACK)
    c.line(15, 29, 29, 15, BLACK)
    c.disc(29, 12, 2.5, YELLOW)
    return c


def target_icon():
    c = Canvas(30)
    c.ring(15, 15, 12, RED, 2.0)
    c.line(15, 1, 15, 28, BLACK)
    c.line(1, 15, 28, 15, BLACK)
    c.disc(15, 15, 2.0, RED)
    return c


def cursor_icon():
    c = Canvas(32)
    c.ring(16, 16, 10, WHITE, 3.0)
    c.ring(16, 16, 10, BLACK, 1.0)
    for a, b in ((2, 12), (20, 30)):
        c.line(16, a, 16, b, WHITE)
        c.line(a, 16, b, 16, WHITE)
        c.line(15, a, 15, b, BLACK)
        c.line(a, 15, b, 15, BLACK)
    c.disc(16, 16, 1.0, BLACK)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, canvas in (('1', window_icon()), ('2', target_icon()), ('3', cursor_icon())):
        with open(os.path.join(OUT, name + '.png'), 'wb') as f:
            f.write(canvas.png())


if __name__ == '__main__':
    main()
