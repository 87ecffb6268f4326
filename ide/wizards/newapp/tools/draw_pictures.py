#!/usr/bin/env python3
"""Draws the new-application wizard's pictures and icons as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree. The
pictures (data/pictures) are stored as JPEG resources of type "JPEGBinary"
by the build, the icons (data/icons) as icon resources:
- 101.png, 512 x 384: the first page's background (a soft gradient);
- 102.png and 103.png, 120 x 330: the first page's pictures of the two
  operation modes (a clock face; a chain of data points);
- 105.png to 111.png, 120 x 330: pages 2 to 8, each a panel sketch with
  the page's number of bars;
- 112.png, 200 x 250: the summary (a finished page with a tick);
- icons 1.png (20 x 20, the wizard: a wand over a page) and 2.png to 5.png
  (60 x 60: a main panel with its switching controls on the right, left,
  top and bottom).
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

PICTURES = os.path.join(HERE, '..', 'data', 'pictures')
ICONS = os.path.join(HERE, '..', 'data', 'icons')
NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
BLACK = (0, 0, 0)
YELLOW = (255, 208, 64)
GREEN = (0, 160, 0)


class Picture:
    def __init__(self, w, h, top, bottom):
        self.w, self.h = w, h
        self.px = []
        for y in range(h):
            t = y / max(1, h - 1)
            c = tuple(int(top[k] + (bottom[k] - top[k]) * t) for k in range(3))
            self.px.append([c] * w)

    def rect(self, x, y, w, h, c):
        for j in range(max(0, y), min(self.h, y + h)):
            for i in range(max(0, x), min(self.w, x + w)):
                self.px[j][i] = c

    def frame(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def disc(self, cx, cy, r, c):
        for j in range(int(cy - r), int(cy + r) + 1):
            for i in range(int(cx - r), int(cx + r) + 1):
                if (i - cx) ** 2 + (j - cy) ** 2 <= r * r and 0 <= i < self.w and 0 <= j < self.h:
                    self.px[j][i] = c

    def save(self, path):
        raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


def page_sketch(bars):
    p = Picture(120, 330, (0, 64, 128), (0, 160, 160))
    p.rect(15, 40, 90, 70, WHITE)
    p.frame(15, 40, 90, 70, NAVY)
    p.rect(15, 40, 90, 8, NAVY)
    for k in range(bars):
        p.rect(22, 130 + 22 * k, 76, 12, LIGHT)
    return p


def main():
    os.makedirs(PICTURES, exist_ok=True)
    os.makedirs(ICONS, exist_ok=True)
    Picture(512, 384, (224, 232, 240), (160, 176, 208)).save(os.path.join(PICTURES, '101.png'))
    clock = Picture(120, 330, (0, 48, 96), (0, 128, 160))
    clock.disc(60, 120, 40, WHITE)
    clock.rect(59, 90, 2, 31, BLACK)
    clock.rect(60, 119, 24, 2, BLACK)
    clock.save(os.path.join(PICTURES, '102.png'))
    data = Picture(120, 330, (0, 48, 96), (0, 128, 160))
    for k in range(5):
        data.disc(20 + 20 * k, 200 - 18 * (k % 3), 6, YELLOW)
    data.save(os.path.join(PICTURES, '103.png'))
    for page in range(2, 9):
        page_sketch(page - 1).save(os.path.join(PICTURES, '%d.png' % (103 + page)))
    summary = Picture(200, 250, (0, 64, 128), (0, 160, 160))
    summary.rect(40, 40, 120, 150, WHITE)
    summary.frame(40, 40, 120, 150, NAVY)
    for k in range(8):
        summary.rect(50, 55 + 15 * k, 100, 4, LIGHT)
    summary.disc(150, 185, 18, GREEN)
    summary.save(os.path.join(PICTURES, '112.png'))

    wand = Canvas(20)
    wand.rect(3, 2, 11, 15, WHITE)
    wand.frame(3, 2, 11, 15, GREY)
    wand.line(8, 18, 18, 8, BLACK)
    wand.disc(18, 7, 1.5, YELLOW)
    with open(os.path.join(ICONS, '1.png'), 'wb') as f:
        f.write(wand.png())
    # right, left, top, bottom
    for n, (x, y, w, h) in enumerate([(42, 8, 10, 44), (8, 8, 10, 44), (8, 8, 44, 10), (8, 42, 44, 10)], start=2):
        c = Canvas(60)
        c.rect(6, 6, 48, 48, WHITE)
        c.frame(6, 6, 48, 48, NAVY)
        c.rect(x, y, w, h, TEAL)
        with open(os.path.join(ICONS, '%d.png' % n), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
