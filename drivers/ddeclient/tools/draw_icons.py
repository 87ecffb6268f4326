#!/usr/bin/env python3
"""Draws the DDE client driver's window icon as a PNG file
(drivers/ddeclient/data/icons/window.png).

Run it after changing the drawing; the PNG file is kept in the tree and
becomes icon resource 1 of the ddeclient library when it is built. 32 x 32
pixels: two documents joined by a link with a data packet on it. The
canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
PAPER = (255, 255, 255)
LINES = (128, 128, 128)
LINK = (0, 0, 160)
PACKET = (0, 160, 0)


def document(c, x, y):
    c.rect(x, y, 12, 16, PAPER)
    c.frame(x, y, 12, 16, INK)
    for row in range(3, 14, 3):
        c.line(x + 2, y + row, x + 9, y + row, LINES)


def main():
    c = Canvas(32)
    document(c, 1, 2)
    document(c, 19, 14)
    c.line(13, 10, 24, 10, LINK)
    c.line(24, 10, 24, 13, LINK)
    c.line(8, 18, 8, 22, LINK)
    c.line(8, 22, 18, 22, LINK)
    c.rect(15, 7, 6, 6, PACKET)
    c.frame(15, 7, 6, 6, INK)
    out = os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'window.png'), 'wb') as f:
        f.write(c.png())


if __name__ == '__main__':
    main()
