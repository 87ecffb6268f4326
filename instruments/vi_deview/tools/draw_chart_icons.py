#!/usr/bin/env python3
"""Draws the icons of the chart views as PNG files (vchart/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
embedded as icon resources of the chart library when it is built. Two
sets, one for each orientation of a chart: the four buttons of the Y axes
scroller (first, previous, next, last axis) and the eight buttons of the
time scroll bar (beginning, jump, page and step back; step, page, jump on
and end). Icons are 10 x 10 pixels, the two jump icons 11 long. Black on a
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


def mirror(glyph):
    p, n = glyph
    return {(n - 1 - x, y) for x, y in p}, n


def png(px, w, h):
    rows = []
    for y in range(h):
        rows.append(b'\x00' + b''.join(struct.pack('4B', *(INK if (x, y) in px else CLEAR)) for x in range(w)))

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


if __name__ == '__main__':
    main()
