#!/usr/bin/env python3
"""Draws the sheets library's icons as PNG files (dataviews/sheetlib/data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 2000 to 2003, 2010 and 2020 to 2035 of the sheetlib
library when it is built. The canvas comes from the framework's stock icon
drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
BLUE = (0, 64, 160)
RED = (200, 0, 0)
PAPER = (255, 255, 255)
GRID = (128, 128, 128)

# The sixteen named colours of the dialogs, in their order (RGB).
COLOURS = [
    ('black', (0, 0, 0)), ('blue', (0, 0, 127)), ('green', (0, 127, 0)), ('cyan', (0, 127, 127)),
    ('red', (127, 0, 0)), ('magenta', (127, 0, 127)), ('yellow', (127, 127, 0)), ('lgray', (191, 191, 191)),
    ('dgray', (127, 127, 127)), ('lblue', (0, 0, 255)), ('lgreen', (0, 255, 0)), ('lcyan', (0, 255, 255)),
    ('lred', (255, 0, 0)), ('lmagenta', (255, 0, 255)), ('lyellow', (255, 255, 0)), ('white', (255, 255, 255)),
]


def column(c, x, w):
    # A column of a sheet between two grid lines, with its header.
    c.rect(x, 2, w, 12, PAPER)
    c.frame(x, 2, w, 12, GRID)
    c.rect(x + 1, 3, w - 2, 3, (192, 192, 192))


def width_arrows(c, y):
    c.line(2, y, 13, y, BLUE)
    c.glyph(['.#', '##', '.#'], 1, y - 1, BLUE)
    c.glyph(['#.', '##', '#.'], 13, y - 1, BLUE)


def draw_default_width(c):
    column(c, 3, 10)
    width_arrows(c, 9)


def draw_optimal_width(c):
    column(c, 3, 10)
    for y in (8, 10, 12):
        c.line(5, y, 10, y, INK)
    width_arrows(c, 14)


def draw_align(c, left):
    column(c, 1, 14)
    for y, n in ((8, 9), (10, 6), (12, 8)):
        x = 3 if left else 13 - n
        c.line(x, y, x + n - 1, y, INK)


def draw_red_check(c):
    c.glyph(['.........##',
             '........##.',
             '.......##..',
             '##....##...',
             '.##..##....',
             '..####.....',
             '...##......'], 2, 4, RED)


def swatch(rgb):
    def draw(c):
        c.rect(1, 3, 14, 10, rgb)
        c.frame(1, 3, 14, 10, INK)
    return draw


DRAWINGS = {
    'column_default_width.png': draw_default_width,
    'column_optimal_width.png': draw_optimal_width,
    'column_align_left.png': lambda c: draw_align(c, True),
    'column_align_right.png': lambda c: draw_align(c, False),
    'red_check.png': draw_red_check,
}
for name, rgb in COLOURS:
    DRAWINGS['color_%s.png' % name] = swatch(rgb)


def main():
    out = os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in DRAWINGS.items():
        c = Canvas(16)
        draw(c)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
