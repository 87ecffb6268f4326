#!/usr/bin/env python3
"""Draws the icons of the viewers' outline widget and series tree as PNG
files (vi_dlg/icons), with the PNG writer of draw_chart_icons.py.

Run it after changing a drawing; the PNG files are kept in the tree and
embedded as icon resources of the viewer library when it is built. The two
item icons, 16 x 14: a closed folder (an item) and an open one (an item on
the selection path); the two boxes before items with children, 9 x 9: "+"
(expand) and "-" (collapse); the series tree's check box, 11 x 11, empty and
checked. The views make the grey forms of the item icons themselves.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_chart_icons import png  # noqa: E402

OUTLINE = (96, 64, 0, 255)
FOLDER = (240, 200, 64, 255)
LIGHT = (255, 232, 140, 255)
FRAME = (128, 128, 128, 255)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)


def rect(px, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                px[(x, y)] = colour
            elif fill is not None:
                px[(x, y)] = fill


def closed_folder():
    px = {}
    rect(px, 1, 2, 6, 4, OUTLINE, FOLDER)
    rect(px, 1, 4, 14, 12, OUTLINE, FOLDER)
    return px


def open_folder():
    px = {}
    rect(px, 1, 2, 6, 4, OUTLINE, FOLDER)
    rect(px, 1, 4, 12, 12, OUTLINE, FOLDER)
    # The open flap, slanted over the front.
    for y in range(7, 13):
        x0 = 3 + (12 - y) // 2
        for x in range(x0, x0 + 11):
            px[(x, y)] = OUTLINE if y in (7, 12) or x in (x0, x0 + 10) else LIGHT
    return px


def box(sign):
    px = {}
    rect(px, 0, 0, 8, 8, FRAME, WHITE)
    for x in range(2, 7):
        px[(x, 4)] = BLACK
    if sign == '+':
        for y in range(2, 7):
            px[(4, y)] = BLACK
    return px


def check_box(checked):
    px = {}
    rect(px, 0, 0, 10, 10, FRAME, WHITE)
    if checked:
        for x, y in ((2, 5), (3, 6), (4, 7), (5, 6), (6, 5), (7, 4), (8, 3)):
            px[(x, y)] = BLACK
            px[(x, y - 1)] = BLACK
    return px


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'vi_dlg', 'icons')
    os.makedirs(folder, exist_ok=True)
    for name, px, w, h in (('item_closed', closed_folder(), 16, 14), ('item_open', open_folder(), 16, 14),
                           ('box_expand', box('+'), 9, 9), ('box_collapse', box('-'), 9, 9),
                           ('check_off', check_box(False), 11, 11), ('check_on', check_box(True), 11, 11)):
        with open(os.path.join(folder, name + '.png'), 'wb') as f:
            f.write(png(px, w, h))


if __name__ == '__main__':
    main()
