#!/usr/bin/env python3
"""Draws the drawing library's DataView icon as a PNG file
(dataviews/dv_sketch/data/icons).

Run it after changing the drawing; the PNG file is kept in the tree and
becomes resource 1000 of the dv_sketch library when it is built.
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import write_icons  # noqa: E402

INK = (0, 0, 0)
PAPER = (255, 255, 255)
SHADOW = (128, 128, 128)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)


def draw_sketch(c):
    # A sheet with its shadow, a filled ellipse, a box and a line across.
    c.rect(3, 3, 12, 12, SHADOW)
    c.rect(1, 1, 12, 12, PAPER)
    c.frame(1, 1, 12, 12, INK)
    c.disc(5.5, 5.5, 2.6, YELLOW)
    c.ring(5.5, 5.5, 2.6, RED)
    c.frame(7, 7, 5, 4, BLUE)
    c.line(2, 11, 11, 2, INK)


DRAWINGS = {'sketch.png': draw_sketch}


if __name__ == '__main__':
    write_icons(os.path.join(os.path.dirname(__file__), '..', 'data', 'icons'), DRAWINGS)
