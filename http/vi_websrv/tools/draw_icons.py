#!/usr/bin/env python3
"""Draws the two icons of vi_websrv (a globe before a server box) as PNG files.

Run it after changing the drawing; the PNG files are kept in ../icons. It
draws on the canvas of the small instrument libraries' icon tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'instruments', 'frame', 'tools'))
import draw_icons  # noqa: E402

c_ = draw_icons


def server(c):
    """A server box with two drive slots and a globe in front of it."""
    c.rect(c_.sx(c, 4), c_.sy(c, 2), c_.sx(c, 22), c_.sy(c, 34), c_.FACE)
    c.frame(c_.sx(c, 4), c_.sy(c, 2), c_.sx(c, 22), c_.sy(c, 34), c_.BLACK)
    for y in (8, 14):
        c.line(c_.sx(c, 8), c_.sy(c, y), c_.sx(c, 21), c_.sy(c, y), c_.DARK)
    c.disc(c_.sx(c, 27), c_.sy(c, 27), c_.sx(c, 11), c_.BLUE)
    c.ring(c_.sx(c, 27), c_.sy(c, 27), c_.sx(c, 11), c_.NAVY, 1.0)
    c.line(c_.sx(c, 16), c_.sy(c, 27), c_.sx(c, 38), c_.sy(c, 27), c_.WHITE)
    c.line(c_.sx(c, 27), c_.sy(c, 16), c_.sx(c, 27), c_.sy(c, 38), c_.WHITE)


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, size in (('httpd40', 40), ('httpd20', 20)):
        c = draw_icons.Canvas(size, size)
        server(c)
        with open(os.path.join(out, name + '.png'), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
