#!/usr/bin/env python3
"""Draws the sheet library's info icon and its column-moving cursor as PNG
files (dataviews/dv_leaf/data/icons).

Run it after changing the drawing; the PNG files are kept in the tree and
become resources 1000 (the icon), 1017 (the column list's check) and 2000 (the cursor, hot spot at its
centre) of the dv_leaf library when it is built.
The canvas and the writing come from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import write_icons  # noqa: E402

INK = (0, 0, 0)
HEADER = (192, 192, 192)
PAPER = (255, 255, 255)
GRID = (128, 128, 128)


def draw_sheet(c):
    c.rect(1, 2, 14, 12, PAPER)
    c.rect(1, 2, 14, 3, HEADER)
    for x in (5, 10):
        c.line(x, 2, x, 13, GRID)
    for y in (8, 11):
        c.line(1, y, 14, y, GRID)
    c.frame(1, 2, 14, 12, INK)


def draw_column_cursor(c):
    # A column header held in the middle, with arrows to both sides.
    c.rect(4, 5, 8, 6, HEADER)
    c.frame(4, 5, 8, 6, INK)
    c.line(0, 8, 3, 8, INK)
    c.line(12, 8, 15, 8, INK)
    for d in (1, 2):
        c.line(d, 8 - d, d, 8 + d, INK)
        c.line(15 - d, 8 - d, 15 - d, 8 + d, INK)


def draw_shown_check(c):
    # The mark of a shown column in the column list: a check.
    for i, (x, y) in enumerate([(3, 8), (4, 9), (5, 10), (6, 11), (7, 10), (8, 9), (9, 8), (10, 7), (11, 6), (12, 5)]):
        c.line(x, y - 1, x, y + 1, INK)


DRAWINGS = {'sheet.png': draw_sheet, 'column_cursor.png': draw_column_cursor, 'shown_check.png': draw_shown_check}


if __name__ == '__main__':
    write_icons(os.path.join(os.path.dirname(__file__), '..', 'data', 'icons'), DRAWINGS)
