#!/usr/bin/env python3
"""Draws the driver inspector's icons as PNG files (data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 1001 to 1017 (type 4192) of qk_pdt.so when it is
built: 1001 to 1012 for the inspector's trees and lists, 1013 to 1017 for
the tools of its tool boxes. All are 16 x 16 pixels.
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas, page, folder  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
RED = (208, 0, 0)
GREEN = (0, 144, 0)
BLUE = (0, 64, 192)
NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
YELLOW = (255, 208, 64)
OCHRE = (176, 128, 0)


def lines(c, x, y, count, col):
    for k in range(count):
        c.line(x, y + 2 * k, x + 5, y + 2 * k, col)


def draw_file(c):
    """A parameter file: a page with bracketed header and key lines."""
    page(c)
    c.glyph(['#.#', '#.#', '#.#'], 5, 3, BLUE)
    c.line(6, 4, 6, 4, BLUE)
    lines(c, 5, 8, 3, GREY)


def draw_section(c):
    """A section: square brackets around a bar."""
    c.rect(2, 2, 2, 12, NAVY)
    c.rect(4, 2, 2, 2, NAVY)
    c.rect(4, 12, 2, 2, NAVY)
    c.rect(12, 2, 2, 12, NAVY)
    c.rect(10, 2, 2, 2, NAVY)
    c.rect(10, 12, 2, 2, NAVY)
    c.rect(6, 7, 4, 2, TEAL)


def draw_key(c):
    """A key: a key's bow and bit."""
    c.ring(5, 8, 4, OCHRE, 1.6)
    c.rect(8, 7, 7, 2, OCHRE)
    c.rect(12, 9, 1, 3, OCHRE)
    c.rect(14, 9, 1, 2, OCHRE)


def draw_parameter(c):
    """A parameter: an equals sign before a value box."""
    c.rect(1, 5, 4, 1, BLACK)
    c.rect(1, 9, 4, 1, BLACK)
    c.rect(7, 3, 8, 10, WHITE)
    c.frame(7, 3, 8, 10, BLACK)
    c.line(9, 8, 12, 8, BLUE)


def arrow_right(c, y, col):
    c.line(2, y, 13, y, col)
    c.line(10, y - 3, 13, y, col)
    c.line(10, y + 3, 13, y, col)


def arrow_left(c, y, col):
    c.line(2, y, 13, y, col)
    c.line(5, y - 3, 2, y, col)
    c.line(5, y + 3, 2, y, col)


def draw_input(c):
    """An input channel: an arrow into a box."""
    c.frame(9, 2, 6, 12, BLACK)
    arrow_right(c, 8, GREEN)


def draw_output(c):
    """An output channel: an arrow out of a box."""
    c.frame(1, 2, 6, 12, BLACK)
    c.line(3, 8, 14, 8, RED)
    c.line(11, 5, 14, 8, RED)
    c.line(11, 11, 14, 8, RED)


def draw_bidirectional(c):
    """A channel both ways: two arrows."""
    arrow_right(c, 5, GREEN)
    arrow_left(c, 11, RED)


def draw_driver(c):
    """A driver: a chip with pins."""
    c.rect(4, 3, 8, 10, GREY)
    c.frame(4, 3, 8, 10, BLACK)
    for y in (4, 7, 10):
        c.rect(2, y, 2, 1, BLACK)
        c.rect(12, y, 2, 1, BLACK)


def draw_group(c):
    """A group of definitions: a folder."""
    folder(c)


def draw_channels(c):
    """A block of channels: a row of cells."""
    for k in range(4):
        c.rect(1 + 4 * k, 5, 3, 6, LIGHT)
        c.frame(1 + 4 * k, 5, 3, 6, BLUE)


def draw_definition(c):
    """A parameter definition: a page with a tick."""
    page(c)
    c.line(5, 8, 7, 11, GREEN)
    c.line(7, 11, 11, 4, GREEN)


def draw_error(c):
    """A line with an error: a red cross."""
    c.disc(8, 8, 7, RED)
    c.line(5, 5, 10, 10, WHITE)
    c.line(10, 5, 5, 10, WHITE)
    c.line(6, 5, 11, 10, WHITE)
    c.line(11, 5, 6, 10, WHITE)


def draw_apply(c):
    """Apply: a bold tick."""
    for d in (0, 1, 2):
        c.line(2, 8 + d, 6, 12 + d, GREEN)
        c.line(6, 12 + d, 13, 3 + d, GREEN)


def draw_close(c):
    """Close: a window with a cross in its title bar."""
    c.rect(1, 2, 14, 12, WHITE)
    c.frame(1, 2, 14, 12, BLACK)
    c.rect(2, 3, 12, 3, NAVY)
    for d in (0, 1):
        c.line(5 + d, 7, 10 + d, 12, RED)
        c.line(10 + d, 7, 5 + d, 12, RED)


def draw_insert(c):
    """Insert: a new row pushed in between two rows."""
    c.frame(5, 1, 10, 4, GREY)
    c.rect(5, 6, 10, 4, YELLOW)
    c.frame(5, 6, 10, 4, BLACK)
    c.frame(5, 11, 10, 4, GREY)
    c.line(1, 8, 3, 8, GREEN)
    c.line(1, 5, 4, 8, GREEN)
    c.line(1, 11, 4, 8, GREEN)


def draw_add(c):
    """Add: a green plus."""
    c.rect(7, 2, 3, 13, GREEN)
    c.rect(2, 7, 13, 3, GREEN)


def draw_remove(c):
    """Remove: a red minus."""
    c.rect(2, 7, 13, 3, RED)


ICONS = [
    (1001, draw_file),
    (1002, draw_section),
    (1003, draw_key),
    (1004, draw_parameter),
    (1005, draw_input),
    (1006, draw_output),
    (1007, draw_bidirectional),
    (1008, draw_driver),
    (1009, draw_group),
    (1010, draw_channels),
    (1011, draw_definition),
    (1012, draw_error),
    (1013, draw_apply),
    (1014, draw_close),
    (1015, draw_insert),
    (1016, draw_add),
    (1017, draw_remove),
]


def main():
    out = os.path.join(HERE, '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    for number, draw in ICONS:
        c = Canvas(16)
        draw(c)
        with open(os.path.join(out, '%d.png' % number), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
