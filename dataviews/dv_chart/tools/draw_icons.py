#!/usr/bin/env python3
"""Draws the graph library's icons as PNG files (dataviews/dv_chart/data/icons):
the DataView's icon (resource 1000), the percent button's (1001) and one for
each chart type 0 to 16 (1002 + type).

Run it after changing a drawing; the PNG files are kept in the tree and
become the library's icon resources when it is built (the grey forms are made
from them when the library loads). The canvas comes from the framework's
stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import write_icons  # noqa: E402

INK = (0, 0, 0)
PAPER = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
GREEN = (0, 192, 0)
DARK_GREEN = (0, 128, 0)
RED = (255, 0, 0)
DARK_RED = (128, 0, 0)
BLUE = (0, 0, 255)
DARK_BLUE = (0, 0, 128)
YELLOW = (255, 255, 0)

VALUES = [5, 9, 7, 11]
SECOND = [3, 4, 2, 3]


def axes(c):
    c.line(1, 1, 1, 14, INK)
    c.line(1, 14, 14, 14, INK)


def columns(c, stacked=False, overlap=False, deep=False):
    axes(c)
    for i, v in enumerate(VALUES):
        x = 3 + i * 3
        if stacked:
            s = SECOND[i]
            c.rect(x, 14 - v, 2, v - s, GREEN)
            c.rect(x, 14 - s, 2, s, RED)
        elif overlap:
            c.rect(x, 14 - v, 2, v, GREEN)
            c.rect(x + 1, 14 - SECOND[i] - 1, 2, SECOND[i] + 1, RED)
        else:
            c.rect(x, 14 - v, 2, v, GREEN)
        if deep:
            c.line(x + 2, 14 - v, x + 2, 13, DARK_GREEN)
            c.put(x + 1, 13 - v, DARK_GREEN)
            c.put(x + 2, 13 - v, DARK_GREEN)


def bars(c, stacked=False, overlap=False, deep=False):
    axes(c)
    for i, v in enumerate(VALUES):
        y = 2 + i * 3
        if stacked:
            s = SECOND[i]
            c.rect(2, y, s, 2, RED)
            c.rect(2 + s, y, v - s, 2, BLUE)
        elif overlap:
            c.rect(2, y, v, 2, BLUE)
            c.rect(2, y + 1, SECOND[i] + 1, 2, RED)
        else:
            c.rect(2, y, v, 2, BLUE)
        if deep:
            c.line(2, y + 2, 1 + v, y + 2, DARK_BLUE)
            c.put(2 + v, y + 1, DARK_BLUE)
            c.put(2 + v, y + 2, DARK_BLUE)


def polyline(c, points, colour):
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, colour)


LINE = [(2, 10), (5, 6), (8, 8), (11, 3), (14, 5)]
XY = [(3, 12), (4, 8), (7, 9), (10, 4), (13, 2)]


def draw_dataview(c):
    c.rect(0, 0, 16, 16, PAPER)
    c.frame(0, 0, 16, 16, GREY)
    columns(c)


def draw_percent(c):
    c.ring(4, 4, 2.2, INK)
    c.ring(11, 11, 2.2, INK)
    c.line(12, 2, 3, 13, INK)


def draw_points(c):
    axes(c)
    for x, y in LINE:
        c.rect(x - 1, y - 1, 2, 2, RED)


def draw_area(c):
    axes(c)
    for x in range(2, 15):
        top = 12 - (x % 5)
        c.line(x, top, x, 13, GREEN)


def draw_line(c):
    axes(c)
    polyline(c, LINE, RED)


def draw_line_marked(c):
    draw_line(c)
    for x, y in LINE:
        c.rect(x - 1, y - 1, 2, 2, BLUE)


def draw_xy(c):
    axes(c)
    for x, y in XY:
        c.put(x, y, BLUE)
        c.put(x + 1, y, BLUE)
        c.put(x, y + 1, BLUE)


def draw_xy_line(c):
    axes(c)
    polyline(c, XY, BLUE)


def draw_pie(c):
    c.disc(7.5, 7.5, 6.5, GREEN)
    c.ring(7.5, 7.5, 6.5, INK)
    c.line(7, 7, 7, 1, INK)
    c.line(7, 7, 13, 9, INK)
    for y in range(2, 8):
        for x in range(8, 14):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 36 and (y - 7) * 6 <= (x - 7) * 2 + 1:
                c.put(x, y, YELLOW)


DRAWINGS = {
    'graph.png': draw_dataview,
    'percent.png': draw_percent,
    'type00.png': draw_points,
    'type01.png': draw_area,
    'type02.png': draw_line,
    'type03.png': draw_line_marked,
    'type04.png': draw_xy,
    'type05.png': draw_xy_line,
    'type06.png': lambda c: columns(c),
    'type07.png': lambda c: bars(c),
    'type08.png': lambda c: columns(c, stacked=True),
    'type09.png': lambda c: bars(c, stacked=True),
    'type10.png': lambda c: columns(c, overlap=True),
    'type11.png': lambda c: bars(c, overlap=True),
    'type12.png': draw_pie,
    'type13.png': lambda c: columns(c, deep=True),
    'type14.png': lambda c: bars(c, deep=True),
    'type15.png': lambda c: columns(c, stacked=True, deep=True),
    'type16.png': lambda c: bars(c, stacked=True, deep=True),
}


if __name__ == '__main__':
    write_icons(os.path.join(os.path.dirname(__file__), '..', 'data', 'icons'), DRAWINGS)
