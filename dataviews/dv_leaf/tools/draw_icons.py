#!/usr/bin/env python3
"""Draws the sheet library's info icon as a PNG file (dataviews/dv_leaf/data/icons).

Run it after changing the drawing; the PNG file is kept in the tree and
becomes icon resource 1000 of the dv_leaf library when it is built.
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


DRAWINGS = {'sheet.png': draw_sheet}


if __name__ == '__main__':
    write_icons(os.path.join(os.path.dirname(__file__), '..', 'data', 'icons'), DRAWINGS)
