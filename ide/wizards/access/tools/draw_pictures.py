#!/usr/bin/env python3
"""Draws the access-rights wizard's pictures and icons as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree. The
pictures (data/pictures, 120 x 330) are stored as JPEG resources of type
"JPEGBinary" by the build, the icons (data/icons) as icon resources:
- 101.png and 102.png: page 1 with the login system switched on (an open
  padlock in green) and off (a grey padlock);
- 103.png to 107.png: pages 2 to 6, a key over a panel sketch with the
  page's number of bars;
- icons 1.png (20 x 20, the wizard: a key), 2.png (40 x 40, page 1: a
  padlock), 3.png and 4.png (60 x 60, page 6: the application and the
  registry) and 5.png (60 x 21, page 6: an arrow between them).
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, '..', 'data', 'pictures')
ICONS = os.path.join(HERE, '..', 'data', 'icons')
CLEAR = (0, 0, 0, 0)
NAVY = (0, 0, 128, 255)
TEAL = (0, 128, 128, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
LIGHT = (192, 192, 192, 255)
BLACK = (0, 0, 0, 255)
YELLOW = (255, 208, 64, 255)
GREEN = (0, 160, 0, 255)


class Image:
    def __init__(self, w, h, top=None, bottom=None):
        self.w, self.h = w, h
        self.px = []
        for y in range(h):
            if top is None:
                c = CLEAR
            else:
                t = y / max(1, h - 1)
                c = tuple(int(top[k] + (bottom[k] - top[k]) * t) for k in range(3)) + (255,)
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

    def ring(self, cx, cy, r, c, width=2.0):
        for j in range(int(cy - r - 1), int(cy + r) + 2):
            for i in range(int(cx - r - 1), int(cx + r) + 2):
                d = ((i - cx) ** 2 + (j - cy) ** 2) ** 0.5
                if r - width <= d <= r and 0 <= i < self.w and 0 <= j < self.h:
                    self.px[j][i] = c

    def save(self, path):
        raw = b''.join(b'\x00' + b''.join(struct.pack('4B', *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


def padlock(img, x, y, s, body):
    # s: the body's width; the shackle is a ring above it.
    img.ring(x + s / 2, y + s / 2, s * 0.35, GREY, max(1.5, s / 10))
    img.rect(x, y + s // 2, s, s * 3 // 4, body)
    img.frame(x, y + s // 2, s, s * 3 // 4, BLACK)
    img.disc(x + s / 2, y + s // 2 + s * 3 // 8, max(1, s / 12), BLACK)


def key(img, x, y, s, c):
    img.ring(x + s * 0.25, y + s * 0.25, s * 0.22, c, max(1.5, s / 12))
    img.rect(int(x + s * 0.45), int(y + s * 0.22), int(s * 0.5), max(2, s // 12), c)
    img.rect(int(x + s * 0.8), int(y + s * 0.22), max(2, s // 12), int(s * 0.2), c)


def page_sketch(bars):
    p = Image(120, 330, (0, 64, 128), (0, 160, 160))
    p.rect(15, 40, 90, 70, WHITE)
    p.frame(15, 40, 90, 70, NAVY)
    key(p, 30, 50, 60, YELLOW)
    for k in range(bars):
        p.rect(22, 130 + 22 * k, 76, 12, LIGHT)
    return p


def main():
    os.makedirs(PICTURES, exist_ok=True)
    os.makedirs(ICONS, exist_ok=True)
    for n, body in ((101, GREEN), (102, LIGHT)):
        p = Image(120, 330, (0, 48, 96), (0, 128, 160))
        padlock(p, 30, 80, 60, body)
        p.save(os.path.join(PICTURES, '%d.png' % n))
    for page in range(2, 7):
        page_sketch(page - 1).save(os.path.join(PICTURES, '%d.png' % (101 + page)))

    wizard = Image(20, 20)
    key(wizard, 1, 4, 18, NAVY)
    wizard.save(os.path.join(ICONS, '1.png'))
    lock = Image(40, 40)
    padlock(lock, 8, 2, 24, YELLOW)
    lock.save(os.path.join(ICONS, '2.png'))
    application = Image(60, 60)
    application.rect(6, 6, 48, 48, WHITE)
    application.frame(6, 6, 48, 48, NAVY)
    application.rect(6, 6, 48, 8, NAVY)
    for k in range(4):
        application.rect(12, 20 + 8 * k, 36, 4, LIGHT)
    application.save(os.path.join(ICONS, '3.png'))
    registry = Image(60, 60)
    for k in range(3):
        registry.rect(10, 8 + 16 * k, 40, 12, TEAL)
        registry.frame(10, 8 + 16 * k, 40, 12, BLACK)
    key(registry, 28, 30, 28, YELLOW)
    registry.save(os.path.join(ICONS, '4.png'))
    arrow = Image(60, 21)
    arrow.rect(4, 8, 40, 5, NAVY)
    for k in range(10):
        arrow.rect(44 + k, 1 + k, 1, 19 - 2 * k, NAVY)
    arrow.save(os.path.join(ICONS, '5.png'))


if __name__ == '__main__':
    main()
