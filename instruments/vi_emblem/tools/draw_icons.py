#!/usr/bin/env python3
"""Draws the icons of vi_emblem, the symbol library, as PNG files.

Run it after changing a drawing; the PNG files are kept in ../icons. Every
image is black and white (compiled as a black and white single icon), a
pair of 20 x 20 and 40 x 40 for the library and for each of its ten
classes. It draws on the canvas of the small instrument libraries' icon
tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'instruments', 'frame', 'tools'))
import draw_icons  # noqa: E402

d = draw_icons
B = d.BLACK


def s(c, v):
    return d.sx(c, v)


def pipe(c):
    for y in (14, 26):
        c.line(s(c, 2), s(c, y), s(c, 37), s(c, y), B)
    for x in (8, 18, 28):
        c.line(s(c, x), s(c, 18), s(c, x + 4), s(c, 20), B)
        c.line(s(c, x + 4), s(c, 20), s(c, x), s(c, 22), B)


def knee(c):
    c.line(s(c, 2), s(c, 14), s(c, 26), s(c, 14), B)
    c.line(s(c, 2), s(c, 26), s(c, 14), s(c, 26), B)
    c.line(s(c, 26), s(c, 14), s(c, 26), s(c, 38), B)
    c.line(s(c, 14), s(c, 26), s(c, 14), s(c, 38), B)


def valve(c):
    for a, b in (((4, 8), (36, 32)), ((4, 32), (36, 8)), ((4, 8), (4, 32)), ((36, 8), (36, 32))):
        c.line(s(c, a[0]), s(c, a[1]), s(c, b[0]), s(c, b[1]), B)


def tank(c):
    c.ring(s(c, 20), s(c, 9), s(c, 7), B)
    c.ring(s(c, 20), s(c, 31), s(c, 7), B)
    c.rect(s(c, 13), s(c, 9), s(c, 15), s(c, 23), d.WHITE)
    c.line(s(c, 13), s(c, 9), s(c, 13), s(c, 31), B)
    c.line(s(c, 27), s(c, 9), s(c, 27), s(c, 31), B)
    c.rect(s(c, 14), s(c, 20), s(c, 13), s(c, 12), B)


def thermometer(c):
    c.disc(s(c, 20), s(c, 32), s(c, 6), B)
    c.frame(s(c, 17), s(c, 3), s(c, 7), s(c, 28), B)
    c.rect(s(c, 18), s(c, 16), s(c, 5), s(c, 16), B)
    for y in (8, 14, 20):
        c.line(s(c, 26), s(c, y), s(c, 31), s(c, y), B)


def engine(c):
    c.ring(s(c, 20), s(c, 20), s(c, 16), B)
    c.line(s(c, 12), s(c, 28), s(c, 12), s(c, 12), B)
    c.line(s(c, 12), s(c, 12), s(c, 20), s(c, 22), B)
    c.line(s(c, 20), s(c, 22), s(c, 28), s(c, 12), B)
    c.line(s(c, 28), s(c, 12), s(c, 28), s(c, 28), B)


def box(c):
    c.frame(s(c, 4), s(c, 8), s(c, 32), s(c, 24), B)


def rounded_box(c):
    c.rect(s(c, 4), s(c, 8), s(c, 32), s(c, 24), d.WHITE)
    c.line(s(c, 9), s(c, 8), s(c, 31), s(c, 8), B)
    c.line(s(c, 9), s(c, 31), s(c, 31), s(c, 31), B)
    c.line(s(c, 4), s(c, 13), s(c, 4), s(c, 26), B)
    c.line(s(c, 35), s(c, 13), s(c, 35), s(c, 26), B)
    for a, b in (((9, 8), (4, 13)), ((31, 8), (35, 13)), ((4, 26), (9, 31)), ((35, 26), (31, 31))):
        c.line(s(c, a[0]), s(c, a[1]), s(c, b[0]), s(c, b[1]), B)


def ellipse(c):
    c.ring(s(c, 20), s(c, 20), s(c, 16), B)


def triangle(c):
    c.line(s(c, 4), s(c, 34), s(c, 36), s(c, 34), B)
    c.line(s(c, 4), s(c, 34), s(c, 20), s(c, 6), B)
    c.line(s(c, 36), s(c, 34), s(c, 20), s(c, 6), B)


def library(c):
    box(c)
    c.disc(s(c, 20), s(c, 20), s(c, 6), B)


DRAWINGS = [('library', library), ('pipe', pipe), ('knee', knee), ('valve', valve), ('tank', tank),
            ('thermometer', thermometer), ('engine', engine), ('box', box), ('rounded_box', rounded_box),
            ('ellipse', ellipse), ('triangle', triangle)]


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in DRAWINGS:
        for size in (20, 40):
            c = draw_icons.Canvas(size, size)
            c.rect(0, 0, size, size, d.WHITE)
            draw(c)
            with open(os.path.join(out, '%s%d.png' % (name, size)), 'wb') as f:
                f.write(c.png())


if __name__ == '__main__':
    main()
