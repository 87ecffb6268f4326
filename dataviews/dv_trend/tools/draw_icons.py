#!/usr/bin/env python3
"""Draws the trend viewer's own icons as PNG files (dataviews/dv_trend/data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 1000 to 1015 of the dv_trend library when it is
built (the library makes each one's grey variant itself). The canvas comes
from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
BLUE = (0, 64, 160)
RED = (192, 0, 0)
GREEN = (0, 128, 0)
PAPER = (255, 255, 255)
GREY = (128, 128, 128)
YELLOW = (224, 192, 0)


def axes(c):
    c.line(2, 1, 2, 13, INK)
    c.line(2, 13, 14, 13, INK)


def curve(c, colour):
    pts = [(3, 10), (5, 7), (7, 8), (9, 4), (11, 6), (13, 3)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, colour)


def draw_trend_viewer(c):
    c.rect(1, 1, 14, 14, PAPER)
    axes(c)
    curve(c, RED)
    c.line(3, 11, 13, 9, GREEN)


def draw_undo(c):
    c.ring(8, 9, 5, BLUE, 1.6)
    c.rect(2, 9, 12, 6, (0, 0, 0, 0))
    c.glyph(['#####', '.###.', '..#..'], 1, 9, BLUE)


def draw_graph_settings(c):
    c.frame(1, 2, 14, 12, INK)
    c.rect(2, 3, 12, 2, BLUE)
    curve(c, RED)


def draw_data_settings(c):
    for y in (3, 7, 11):
        c.rect(3, y, 10, 3, YELLOW)
        c.frame(3, y, 10, 3, INK)


def draw_serie_settings(c):
    axes(c)
    curve(c, GREEN)
    c.line(3, 12, 13, 8, BLUE)


def draw_stats_settings(c):
    c.frame(1, 2, 14, 12, INK)
    for y in (5, 8, 11):
        c.line(2, y, 13, y, GREY)
    c.line(6, 3, 6, 12, GREY)
    c.glyph(['###', '#..', '###', '..#', '###'], 9, 4, BLUE)


def draw_xrange_settings(c):
    axes(c)
    c.line(4, 8, 12, 8, BLUE)
    c.glyph(['.#', '##', '.#'], 3, 7, BLUE)
    c.glyph(['#.', '##', '#.'], 12, 7, BLUE)


def draw_show_cursor(c):
    axes(c)
    curve(c, GREEN)
    c.line(8, 1, 8, 12, RED)


def draw_font_select(c):
    c.glyph(['..#..', '.#.#.', '#...#', '#####', '#...#', '#...#'], 2, 4, INK)
    c.glyph(['.##', '#.#', '.##'], 10, 7, BLUE)


def draw_file_select(c):
    c.rect(1, 5, 14, 9, YELLOW)
    c.frame(1, 5, 14, 9, INK)
    c.rect(1, 3, 6, 2, YELLOW)
    c.frame(1, 3, 6, 3, INK)


def draw_dsn_select(c):
    c.disc(8, 4, 5, GREY)
    c.rect(3, 4, 11, 8, GREY)
    c.disc(8, 11, 5, GREY)
    c.ring(8, 4, 5, INK)


def line_icon(c, pattern):
    # A line across the middle drawn with the pattern (1 ink, 0 gap).
    for x in range(1, 15):
        if pattern[(x - 1) % len(pattern)]:
            c.put(x, 7, INK)
            c.put(x, 8, INK)


DRAWINGS = {
    'trend_viewer.png': draw_trend_viewer,
    'undo.png': draw_undo,
    'graph_settings.png': draw_graph_settings,
    'data_settings.png': draw_data_settings,
    'serie_settings.png': draw_serie_settings,
    'stats_settings.png': draw_stats_settings,
    'xrange_settings.png': draw_xrange_settings,
    'show_cursor.png': draw_show_cursor,
    'font_select.png': draw_font_select,
    'file_select.png': draw_file_select,
    'dsn_select.png': draw_dsn_select,
    'line_full.png': lambda c: line_icon(c, [1]),
    'line_dot.png': lambda c: line_icon(c, [1, 0]),
    'line_dashed.png': lambda c: line_icon(c, [1, 1, 1, 0, 0]),
    'line_dash_dot.png': lambda c: line_icon(c, [1, 1, 1, 0, 1, 0]),
    'line_dash_dot_dot.png': lambda c: line_icon(c, [1, 1, 1, 0, 1, 0, 1, 0]),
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
