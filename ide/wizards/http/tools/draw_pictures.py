#!/usr/bin/env python3
"""Draws the HTTP wizard's icons and its first page's picture as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree. The
build stores the icons (data/icons) as icon resources and the picture
(data/pictures) as a JPEG resource of type "JPEGBinary":
- 1001.png: a globe (the web application);
- 1002.png: a red cross (an httpd instrument marked for deletion);
- 1003.png: a red disc with a white bar (an error line);
- 1004.png: a yellow triangle with "!" (an installation error line);
- 1005.png: the wizard's icon, a globe over a page;
all 20 x 20; 101.png, 120 x 330: a browser window over a gradient.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

ICONS = os.path.join(HERE, '..', 'data', 'icons')
PICTURES = os.path.join(HERE, '..', 'data', 'pictures')
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
RED = (208, 0, 0)
YELLOW = (255, 208, 64)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)


def globe(c, cx, cy, r):
    c.disc(cx, cy, r, TEAL)
    c.ring(cx, cy, r, NAVY)
    c.line(int(cx - r), int(cy), int(cx + r), int(cy), NAVY)
    c.line(int(cx), int(cy - r), int(cx), int(cy + r), NAVY)
    c.ring(cx, cy, r / 2, NAVY)


def icon_globe():
    c = Canvas(20)
    globe(c, 9.5, 9.5, 8)
    return c


def icon_cross():
    c = Canvas(20)
    for d in range(-1, 2):
        c.line(4 + d, 4, 15 + d, 15, RED)
        c.line(15 + d, 4, 4 + d, 15, RED)
    return c


def icon_error():
    c = Canvas(20)
    c.disc(9.5, 9.5, 8, RED)
    c.rect(5, 8, 10, 4, WHITE)
    return c


def icon_install():
    c = Canvas(20)
    for y in range(3, 18):
        half = (y - 3) * 8 // 15
        c.rect(10 - half, y, 2 * half, 1, YELLOW)
    c.line(2, 17, 10, 2, BLACK)
    c.line(10, 2, 18, 17, BLACK)
    c.line(2, 17, 18, 17, BLACK)
    c.rect(9, 7, 2, 6, BLACK)
    c.rect(9, 14, 2, 2, BLACK)
    return c


def icon_wizard():
    c = Canvas(20)
    c.rect(2, 2, 12, 16, WHITE)
    c.frame(2, 2, 12, 16, BLACK)
    for k in range(4):
        c.rect(4, 5 + 3 * k, 8, 1, GREY)
    globe(c, 13.5, 12.5, 5.5)
    return c


def picture():
    w, h = 120, 330
    rows = []
    for y in range(h):
        t = y / (h - 1)
        top, bottom = (0, 64, 128), (0, 160, 160)
        rows.append([tuple(int(top[k] + (bottom[k] - top[k]) * t) for k in range(3))] * w)

    def rect(x, y, rw, rh, col):
        for j in range(y, y + rh):
            for i in range(x, x + rw):
                rows[j][i] = col

    rect(12, 50, 96, 80, WHITE)
    rect(12, 50, 96, 10, NAVY)
    rect(16, 66, 40, 30, LIGHT)
    rect(62, 66, 40, 12, LIGHT)
    rect(62, 84, 40, 12, LIGHT)
    for k in range(3):
        rect(20, 160 + 40 * k, 80, 24, LIGHT)
        rect(24, 166 + 40 * k, 16, 12, NAVY)
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    return png + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def main():
    os.makedirs(ICONS, exist_ok=True)
    os.makedirs(PICTURES, exist_ok=True)
    for number, draw in ((1001, icon_globe), (1002, icon_cross), (1003, icon_error), (1004, icon_install),
                         (1005, icon_wizard)):
        with open(os.path.join(ICONS, '%d.png' % number), 'wb') as f:
            f.write(draw().png())
    with open(os.path.join(PICTURES, '101.png'), 'wb') as f:
        f.write(picture())


if __name__ == '__main__':
    main()
