#!/usr/bin/env python3
"""Draws the logo box's picture and close icon as PNG files (ide/qk_logo/data).

Run it after changing a drawing; the PNG files are kept in the tree. The
build stores the picture as JPEG (resource "JPEGBINARY" 200 of qk_logo)
and the close icon as icon resource 102.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

WIDTH, HEIGHT = 320, 200
OUT = os.path.join(os.path.dirname(__file__), '..', 'data')


def png_rgb(width, height, pixel):
    """A PNG of width x height pixels, each (r, g, b) from pixel(x, y)."""
    rows = b''.join(b'\x00' + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')


def logo_pixel(x, y):
    # A deep blue field darkening downwards, with a ring and a bar: the
    # system's mark in the upper part; the lower part stays dark for the texts.
    shade = 1.0 - 0.6 * y / HEIGHT
    r, g, b = int(20 * shade), int(50 * shade), int(130 * shade)
    cx, cy, radius = 160, 70, 42
    d = math.hypot(x - cx, y - cy)
    if abs(d - radius) < 7:
        r, g, b = 240, 180, 40
    if 170 <= x <= 215 and 95 <= y <= 105 and abs((x - 170) - (y - 95) * 4) < 14:
        r, g, b = 240, 180, 40
    if 60 <= x <= 260 and 128 <= y <= 130:
        r, g, b = 90, 110, 170
    return r, g, b


def draw_close(c):
    c.rect(0, 0, 16, 16, (160, 40, 40))
    c.frame(0, 0, 16, 16, (255, 255, 255))
    for i in range(4, 12):
        c.put(i, i, (255, 255, 255))
        c.put(i + 1, i, (255, 255, 255))
        c.put(15 - i, i, (255, 255, 255))
        c.put(14 - i, i, (255, 255, 255))


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, 'logo.png'), 'wb') as f:
        f.write(png_rgb(WIDTH, HEIGHT, logo_pixel))
    c = Canvas(16)
    draw_close(c)
    with open(os.path.join(OUT, 'close.png'), 'wb') as f:
        f.write(c.png())


if __name__ == '__main__':
    main()
