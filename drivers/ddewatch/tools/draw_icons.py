#!/usr/bin/env python3
"""Draws the DDE client monitor's tool box icons as PNG files
(drivers/ddewatch/data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 1001 (repaint: a circular arrow), 1002 (read the
inputs: a downward arrow) and 1003 (write the outputs: an arrow bent up and
to the right) of the ddewatch library when it is built. 20 x 20 pixels.
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
GREEN = (0, 128, 0)
RED = (128, 0, 0)
BLUE = (0, 0, 192)


def repaint(c):
    c.ring(10, 10, 6.5, BLUE, 2.0)
    c.rect(10, 1, 6, 6, (0, 0, 0, 0))
    for i in range(4):
        c.line(12 + i, 3 + i, 19 - i, 3 + i, BLUE)


def down(c):
    c.rect(8, 2, 4, 9, GREEN)
    for i in range(7):
        c.line(4 + i, 11 + i, 15 - i, 11 + i, GREEN)


def bent(c):
    c.rect(3, 11, 4, 7, RED)
    c.rect(3, 8, 10, 4, RED)
    for i in range(7):
        c.line(13 + i, 3 + i, 13 + i, 16 - i, RED)


def main():
    out = os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in (('repaint.png', repaint), ('read.png', down), ('write.png', bent)):
        c = Canvas(20)
        draw(c)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
