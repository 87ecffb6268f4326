#!/usr/bin/env python3
"""Draws the icons of the trend library (vi_trace) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources 1000 to
1014 when it is built. 1000 to 1005 are the library's and its classes'
pictures (40 x 40 on the even numbers, 20 x 20 on the odd ones); 1006 to
1014 are the pictures of the trend's tool buttons (20 x 19; the library
makes the grey twin of each for a disabled button). The canvas is the one
of the small instrument libraries' drawing tool.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'frame_icons', os.path.join(HERE, '..', '..', 'frame', 'tools', 'draw_icons.py'))
frame_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frame_icons)
Canvas = frame_icons.Canvas

BLACK, WHITE, FACE, DARK = frame_icons.BLACK, frame_icons.WHITE, frame_icons.FACE, frame_icons.DARK
RED, GREEN, BLUE, YELLOW, NAVY = frame_icons.RED, frame_icons.GREEN, frame_icons.BLUE, frame_icons.YELLOW, frame_icons.NAVY
LIME = (0, 255, 0)


def s(c, v):
    """A coordinate of a 40-pixel drawing on the canvas's width."""
    return v * c.width // 40


def t(c, v):
    return v * c.height // 40


def polyline(c, points, colour):
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        c.line(x1, y1, x2, y2, colour)


# --- The library and its classes -------------------------------------------------------

def screen(c, x, y, w, h):
    """A black graph with its grey grid."""
    c.rect(x, y, w, h, BLACK)
    for k in (1, 2, 3):
        c.line(x + k * w // 4, y, x + k * w // 4, y + h - 1, DARK)
        c.line(x, y + k * h // 4, x + w - 1, y + k * h // 4, DARK)
    c.frame(x, y, w, h, FACE)


def curve(c, x, y, w, h, colour, phase):
    pts = []
    for k in range(5):
        px = x + k * (w - 1) // 4
        py = y + h // 2 + ((-1) ** (k + phase)) * h // 3
        pts.append((px, py))
    polyline(c, pts, colour)


def library(c):
    screen(c, s(c, 4), t(c, 6), s(c, 32), t(c, 28))
    curve(c, s(c, 5), t(c, 8), s(c, 30), t(c, 24), LIME, 0)
    curve(c, s(c, 5), t(c, 8), s(c, 30), t(c, 24), YELLOW, 1)


def trend(c):
    screen(c, s(c, 2), t(c, 4), s(c, 36), t(c, 32))
    curve(c, s(c, 3), t(c, 6), s(c, 34), t(c, 28), LIME, 0)


def viewer(c):
    c.rect(s(c, 2), t(c, 4), s(c, 36), t(c, 32), WHITE)
    c.frame(s(c, 2), t(c, 4), s(c, 36), t(c, 32), BLACK)
    curve(c, s(c, 4), t(c, 6), s(c, 32), t(c, 20), BLUE, 1)
    for k in range(3):
        c.line(s(c, 6), t(c, 28 + 2 * k), s(c, 34), t(c, 28 + 2 * k), DARK)


# --- The tool buttons (20 x 19) --------------------------------------------------------

def files(c):
    """The archive's file box: a sheet with lines."""
    c.rect(5, 2, 10, 15, WHITE)
    c.frame(5, 2, 10, 15, BLACK)
    for y in (5, 8, 11, 14):
        c.line(7, y, 12, y, NAVY)


def lock(c):
    """The lock: a shackle over a body."""
    c.ring(10, 7, 4, BLACK)
    c.rect(5, 8, 11, 8, YELLOW)
    c.frame(5, 8, 11, 8, BLACK)
    c.disc(10, 12, 1, BLACK)


def grid(c):
    c.rect(3, 3, 14, 13, BLACK)
    for k in (1, 2):
        c.line(3 + k * 14 // 3, 3, 3 + k * 14 // 3, 15, DARK)
        c.line(3, 3 + k * 13 // 3, 16, 3 + k * 13 // 3, DARK)
    c.frame(3, 3, 14, 13, BLACK)


def unused(c):
    c.frame(3, 3, 14, 13, DARK)


def params(c):
    """The graph's parameters: a graph with a ruler under it."""
    c.rect(3, 3, 14, 9, BLACK)
    curve(c, 3, 4, 14, 7, LIME, 0)
    c.line(3, 14, 16, 14, BLACK)
    for x in (3, 7, 11, 16):
        c.line(x, 13, x, 15, BLACK)


def arrow(direction, double):
    """One step or a page of the cursor, left or right."""
    def draw(c):
        def head(tip):
            for k in range(5):
                x = tip + (k if direction < 0 else -k)
                c.line(x, 9 - k, x, 9 + k, BLACK)
        if double:
            head(5 if direction < 0 else 14)
            head(10 if direction < 0 else 9)
        else:
            head(7 if direction < 0 else 12)
    return draw


# number: (width, height, drawing)
ICONS = {
    1000: (40, 40, library), 1001: (20, 20, library),
    1002: (40, 40, trend), 1003: (20, 20, trend),
    1004: (40, 40, viewer), 1005: (20, 20, viewer),
    1006: (20, 19, files), 1007: (20, 19, lock), 1008: (20, 19, grid), 1009: (20, 19, unused),
    1010: (20, 19, params),
    1011: (20, 19, arrow(-1, False)), 1012: (20, 19, arrow(1, False)),
    1013: (20, 19, arrow(-1, True)), 1014: (20, 19, arrow(1, True)),
}


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for number, (w, h, draw) in ICONS.items():
        c = Canvas(w, h)
        draw(c)
        with open(os.path.join(out, 'icon%d.png' % number), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
