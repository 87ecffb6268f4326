#!/usr/bin/env python3
"""Draws the icons of the SQL library (vi_query) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources 1000 to
1006 when it is built. 1000 (40 x 40) and 1001 (20 x 20) are the library's
and its class's pictures; 1002 to 1006 (16 x 16) are the results sheet's
tree pictures (data source, table, loaded, open folder, closed folder), of
which the library makes each one's grey twin. The canvas is the one of the
small instrument libraries' drawing tool.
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
BLUE, YELLOW, NAVY, GREEN = frame_icons.BLUE, frame_icons.YELLOW, frame_icons.NAVY, frame_icons.GREEN


def cylinder(c, x, y, w, h, body, ink):
    """A database drum: a body with an upper and a lower rim."""
    rim = max(2, h // 6)
    c.rect(x, y + rim // 2, w, h - rim, body)
    c.line(x, y + rim // 2, x, y + h - rim // 2 - 1, ink)
    c.line(x + w - 1, y + rim // 2, x + w - 1, y + h - rim // 2 - 1, ink)
    for k in range(3):
        yy = y + rim // 2 + k * (h - rim) // 3
        c.line(x + 1, yy, x + w - 2, yy, ink)
    c.line(x + 1, y + h - rim // 2 - 1, x + w - 2, y + h - rim // 2 - 1, ink)


def library(c):
    w, h = c.width, c.height
    cylinder(c, w // 8, h // 10, w * 3 // 4, h * 4 // 5, YELLOW, BLACK)
    c.rect(w // 4, h // 2 - h // 20, w // 2, max(1, h // 10), NAVY)


def source(c):
    cylinder(c, 2, 1, 12, 14, YELLOW, BLACK)


def table(c):
    c.rect(1, 2, 14, 12, WHITE)
    c.frame(1, 2, 14, 12, BLACK)
    c.rect(2, 3, 12, 3, NAVY)
    for y in (9, 12):
        c.line(2, y, 13, y, DARK)
    c.line(6, 6, 6, 12, DARK)
    c.line(10, 6, 10, 12, DARK)


def loaded(c):
    table(c)
    c.rect(10, 10, 5, 5, GREEN)


def folder(opened):
    def draw(c):
        c.rect(1, 3, 6, 2, YELLOW)
        c.rect(1, 5, 14, 9, YELLOW)
        c.frame(1, 5, 14, 9, BLACK)
        if opened:
            c.rect(3, 8, 12, 6, WHITE)
            c.frame(3, 8, 12, 6, BLACK)
    return draw


# number: (width, height, drawing)
ICONS = {
    1000: (40, 40, library), 1001: (20, 20, library),
    1002: (16, 16, source), 1003: (16, 16, table), 1004: (16, 16, loaded),
    1005: (16, 16, folder(True)), 1006: (16, 16, folder(False)),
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
