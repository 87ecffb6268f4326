#!/usr/bin/env python3
"""Draws the HTML viewer's icons as PNG files (dataviews/dv_markup/data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources of the dv_markup library when it is built: 1000 the
document, 1001 to 1008 the tool box, 1010 to 1059 the frames of the
activity view (a globe turning once over the fifty frames).
The canvas comes from the framework's stock icon drawing tool.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
BLUE = (0, 64, 160)
SEA = (40, 110, 200)
LAND = (40, 150, 60)
RED = (190, 30, 30)
PAPER = (255, 255, 255)
LINES = (128, 128, 128)
FRAMES = 50


def page(c):
    c.rect(3, 1, 10, 14, PAPER)
    c.frame(3, 1, 10, 14, INK)


def draw_html(c):
    page(c)
    c.glyph(['#.#', '###', '#.#'], 5, 4, BLUE)
    c.glyph(['###', '.#.', '.#.'], 9, 4, BLUE)
    for y in (9, 11, 13):
        c.line(5, y, 10, y, LINES)


def draw_back(c):
    c.glyph(['....#', '...##', '..###', '.####', '#####', '.####', '..###', '...##', '....#'], 2, 3, BLUE)
    c.rect(7, 5, 6, 5, BLUE)


def draw_stop(c):
    c.disc(8, 8, 7, RED)
    c.rect(4, 7, 8, 2, PAPER)


def draw_source(c):
    page(c)
    c.glyph(['..#', '.#.', '#..', '.#.', '..#'], 4, 5, BLUE)
    c.glyph(['#..', '.#.', '..#', '.#.', '#..'], 9, 5, BLUE)


def letter_a(c, x, y, big):
    if big:
        c.glyph(['..#..', '.#.#.', '.#.#.', '#...#', '#####', '#...#', '#...#'], x, y, INK)
    else:
        c.glyph(['.#.', '#.#', '###', '#.#'], x, y, INK)


def draw_font_up(c):
    letter_a(c, 1, 6, False)
    letter_a(c, 7, 3, True)
    c.glyph(['..#..', '.###.', '#####'], 10, 11, BLUE)


def draw_font_normal(c):
    letter_a(c, 5, 4, True)
    c.line(3, 13, 12, 13, BLUE)


def draw_font_down(c):
    letter_a(c, 1, 3, True)
    letter_a(c, 10, 6, False)
    c.glyph(['#####', '.###.', '..#..'], 10, 11, BLUE)


def draw_reload(c):
    c.ring(8, 8, 6, BLUE, 1.6)
    c.rect(8, 1, 6, 6, (0, 0, 0, 0))
    c.glyph(['#####', '.###.', '..#..'], 10, 5, BLUE)


def draw_history(c):
    c.disc(8, 8, 7, PAPER)
    c.ring(8, 8, 7, INK, 1.0)
    c.line(8, 8, 8, 3, INK)
    c.line(8, 8, 11, 10, INK)


def draw_frame(n):
    def draw(c):
        c.disc(8, 8, 7, SEA)
        # Meridian bands of land moving round the globe.
        turn = n / FRAMES
        for band in (0.0, 0.45):
            phase = (turn + band) % 1.0
            x = 8 + 6 * math.sin(2 * math.pi * phase)
            if math.cos(2 * math.pi * phase) > -0.2:
                for y in range(3, 13):
                    half = 7 * math.sqrt(max(0.0, 1 - ((y + 0.5 - 8) / 7) ** 2))
                    xx = int(round(8 + (x - 8) * half / 7))
                    c.rect(xx - 1, y, 2, 1, LAND)
        c.ring(8, 8, 7, INK, 1.0)
    return draw


DRAWINGS = {
    'html.png': draw_html,
    'back.png': draw_back,
    'stop.png': draw_stop,
    'source.png': draw_source,
    'fontup.png': draw_font_up,
    'fontnormal.png': draw_font_normal,
    'fontdown.png': draw_font_down,
    'reload.png': draw_reload,
    'history.png': draw_history,
}
for _n in range(FRAMES):
    DRAWINGS['activity%02d.png' % _n] = draw_frame(_n)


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
