#!/usr/bin/env python3
"""Draws the archive engine's icons as PNG files (db/qk_odbc/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become resources 1000 (the lock of a protected archive) and 1001 (the
button that chooses a data source; its grey form is made when the library
loads) of the qk_odbc library when it is built.
The canvas and the writing come from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import write_icons  # noqa: E402

INK = (0, 0, 0)
GOLD = (255, 204, 0)
DARK_GOLD = (160, 120, 0)
STEEL = (128, 128, 128)
BARREL = (192, 192, 192)
PAPER = (255, 255, 255)


def draw_lock(c):
    # A padlock: the shackle above a gold body with its keyhole.
    c.frame(5, 1, 6, 7, STEEL)
    c.frame(6, 2, 4, 6, STEEL)
    c.rect(3, 7, 10, 8, GOLD)
    c.frame(3, 7, 10, 8, DARK_GOLD)
    c.rect(7, 9, 2, 2, INK)
    c.line(7, 11, 8, 12, INK)


def draw_select_dsn(c):
    # A data source: a database barrel with a pointing arrow beside it.
    c.rect(2, 3, 8, 10, BARREL)
    c.frame(2, 3, 8, 10, INK)
    for y in (6, 9):
        c.line(2, y, 9, y, STEEL)
    c.rect(3, 4, 6, 1, PAPER)
    c.line(11, 8, 15, 8, INK)
    for d in (1, 2):
        c.line(15 - d, 8 - d, 15 - d, 8 + d, INK)


DRAWINGS = {'lock.png': draw_lock, 'select_dsn.png': draw_select_dsn}


if __name__ == '__main__':
    write_icons(os.path.join(os.path.dirname(__file__), '..', 'icons'), DRAWINGS)
