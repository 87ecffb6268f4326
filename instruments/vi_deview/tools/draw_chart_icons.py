#!/usr/bin/env python3
"""Draws the icons of the chart views as PNG files (vchart/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
embedded as icon resources of the chart library when it is built. Two
sets, one for each orientation of a chart: the four buttons of the Y axes
scroller (first, previous, next, last axis) and the eight buttons of the
time scroll bar (beginning, jump, page and step back; step, page, jump on
and end). Icons are 10 x 10 pixels, the two jump icons 11 long. Also the
chart window's four tool icons, 16 x 16: time settings (a clock), browse
mode (the cursor line between two arrows), one plot per axis (stacked
bands) and one common plot (two axes beside one plot). Black on a
transparent ground; the views make the grey forms themselves. Plain Python
(zlib), no imaging library needed.
"""
import os
import struct
import sys
import zlib

INK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def triangle(px, x0, depth=4):
    """A triangle pointing right, its base at column x0, rows 2 to 8."""
    for r in range(2 * depth - 1):
        length = depth - abs(r - (depth - 1))
        for i in range(length):
            px.add((x0 + i, 2 + r))


def bar(px, x):
    for y in range(1, 10):
        px.add((x, y))


# Glyphs pointing on (right), as sets of lit pixels, with their length.
def step():
    p = set(); triangle(p, 3); return p, 10


def page():
    p = set(); triangle(p, 1); triangle(p, 5); return p, 10


def jump():
    p = set(); triangle(p, 0, 3); triangle(p, 4, 3); triangle(p, 8, 3); return p, 11


def end():
    p = set(); triangle(p, 2); bar(p, 7); return p, 10


def clock():
    p = set()
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if 36 <= d <= 56:
                p.add((x, y))
    for y in range(4, 9):
        p.add((7, y))
    for x in range(8, 11):
        p.add((x, 8))
    return p


def browse():
    p = {(7, y) for y in range(1, 15)} | {(8, y) for y in range(1, 15)}
    for r in range(5):
        for i in range(r + 1):
            p.add((1 + i, 5 + r)); p.add((1 + i, 13 - r)) if r < 4 else None
            p.add((14 - i, 5 + r)); p.add((14 - i, 13 - r)) if r < 4 else None
    return p


def bands():
    p = set()
    for top in (1, 6, 11):
        for x in range(1, 15):
            p.add((x, top)); p.add((x, top + 3))
        for y in range(top, top + 4):
            p.add((1, y)); p.add((14, y))
    return p


def common():
    p = {(1, y) for y in range(1, 15)} | {(3, y) for y in range(1, 15)}
    for y in range(1, 15, 3):
        p.add((0, y)); p.add((2, y))
    for x in range(5, 15):
        p.add((x, 14))
    for x, y in ((5, 11), (7, 8), (9, 10), (11, 5), (13, 7), (6, 10), (8, 9), (10, 7), (12, 6)):
        p.add((x, y))
    return p


def mirror(glyph):
    p, n = glyph
    return {(n - 1 - x, y) for x, y in p}, n


def png(px, w, h):
    """A PNG of w x h pixels: px is a set of inked pixels or a dict of
    pixels and their colours (red, green, blue, alpha); the rest is clear."""
    def colour(x, y):
        if isinstance(px, dict):
            return px.get((x, y), CLEAR)
        return INK if (x, y) in px else CLEAR
    rows = []
    for y in range(h):
        rows.append(b'\x00' + b''.join(struct.pack('4B', *colour(x, y)) for x in range(w)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) +
            chunk(b'IEND', b''))


def write(folder, name, glyph, vertical):
    p, n = glyph
    if vertical:  # along y: the glyph turned, pointing down
        p = {(y, x) for x, y in p}
        data = png(p, 10, n)
    else:
        data = png(p, n, 10)
    with open(os.path.join(folder, name + '.png'), 'wb') as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'vchart', 'icons')
    os.makedirs(folder, exist_ok=True)
    scroller = [('first', mirror(end())), ('previous', mirror(step())), ('next', step()), ('last', end())]
    bar_icons = [('begin', mirror(end())), ('jump_back', mirror(jump())), ('page_back', mirror(page())),
                 ('step_back', mirror(step())), ('step_on', step()), ('page_on', page()), ('jump_on', jump()),
                 ('end', end())]
    for side, vertical in (('h', False), ('v', True)):
        for name, glyph in scroller:
            write(folder, 'axes_%s_%s' % (name, side), glyph, vertical)
        for name, glyph in bar_icons:
            write(folder, 'time_%s_%s' % (name, side), glyph, vertical)
    for name, pixels in (('time_settings', clock()), ('browse', browse()), ('axes_bands', bands()),
                         ('axes_common', common())):
        with open(os.path.join(folder, 'tool_%s.png' % name), 'wb') as f:
            f.write(png(pixels, 16, 16))


if __name__ == '__main__':
    main()
