#!/usr/bin/env python3
"""Draws the icons of the table instrument library as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in
the library's icons/ folder, and embedded into vi_gridbox.so when it is
built: the 40 x 40 class icon, the 20 x 20 class icon and the second
20 x 20 icon (the library's own, a sheet with a pencil). The canvas comes
from the framework's stock icon drawing tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools'))
import draw_stock_icons  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
FACE = (192, 192, 192)
DARK = (128, 128, 128)
NAVY = (0, 0, 128)
YELLOW = (255, 255, 0)
RED = (255, 0, 0)


def sheet(c, cell, cols, rows):
    """A table: a grey title row and column, white cells, black lines."""
    w, h = cell * cols + 1, cell * rows + 1
    x0 = (c.size - w) // 2
    y0 = (c.size - h) // 2
    c.rect(x0, y0, w, h, WHITE)
    c.rect(x0, y0, w, cell, FACE)
    c.rect(x0, y0, cell, h, FACE)
    for i in range(cols + 1):
        c.line(x0 + i * cell, y0, x0 + i * cell, y0 + h - 1, DARK)
    for j in range(rows + 1):
        c.line(x0, y0 + j * cell, x0 + w - 1, y0 + j * cell, DARK)
    c.frame(x0, y0, w, h, BLACK)
    return x0, y0


def draw_class40(c):
    x0, y0 = sheet(c, 7, 5, 5)
    # A marked cell with a value in it.
    c.rect(x0 + 15, y0 + 15, 6, 6, YELLOW)
    c.frame(x0 + 14, y0 + 14, 8, 8, NAVY)
    for k in range(3):
        c.line(x0 + 23, y0 + 24 + 7 * (k // 2), x0 + 27, y0 + 24 + 7 * (k // 2), NAVY)


def draw_class20(c):
    x0, y0 = sheet(c, 4, 4, 4)
    c.rect(x0 + 5, y0 + 5, 3, 3, YELLOW)
    c.frame(x0 + 4, y0 + 4, 5, 5, NAVY)


def draw_edit20(c):
    sheet(c, 4, 4, 4)
    # A pencil across the sheet.
    for k in range(7):
        c.put(6 + k, 15 - k, RED)
        c.put(7 + k, 15 - k, RED)
    c.put(5, 16, BLACK)


ICONS = [
    ('table40.png', 40, draw_class40),
    ('table20.png', 20, draw_class20),
    ('table_edit20.png', 20, draw_edit20),
]


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, size, draw in ICONS:
        c = draw_stock_icons.Canvas(size)
        draw(c)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
