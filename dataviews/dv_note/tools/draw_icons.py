#!/usr/bin/env python3
"""Draws the text view's own icons as PNG files (dataviews/dv_note/data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 1024 to 1028 of the dv_note library when it is built.
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
BLUE = (0, 64, 160)
PAPER = (255, 255, 255)
LINES = (128, 128, 128)


def draw_editor(c):
    c.rect(3, 1, 10, 14, PAPER)
    c.frame(3, 1, 10, 14, INK)
    for y in (4, 6, 8, 10, 12):
        c.line(5, y, 10, y, LINES)
    c.line(13, 3, 7, 12, BLUE)
    c.line(14, 4, 8, 13, BLUE)


def arrow(c, left):
    # A curved arrow: an arc over the top and a head at one end.
    c.ring(8, 9, 5, BLUE, 1.6)
    c.rect(2, 9, 12, 6, (0, 0, 0, 0))
    if left:
        c.glyph(['#####', '.###.', '..#..'], 1, 9, BLUE)
    else:
        c.glyph(['#####', '.###.', '..#..'], 10, 9, BLUE)


def indent(c, inward):
    for y in (2, 5, 8, 11, 14):
        c.line(7, y, 14, y, INK)
    if inward:
        c.glyph(['#...', '##..', '###.', '##..', '#...'], 1, 6, BLUE)
    else:
        c.glyph(['..#.', '.##.', '###.', '.##.', '..#.'], 1, 6, BLUE)


DRAWINGS = {
    'editor.png': draw_editor,
    'undo.png': lambda c: arrow(c, True),
    'redo.png': lambda c: arrow(c, False),
    'indent.png': lambda c: indent(c, True),
    'unindent.png': lambda c: indent(c, False),
}


def main():
    out = os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in DRAWINGS.items():
        c = Canvas(16)
        draw(c)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
