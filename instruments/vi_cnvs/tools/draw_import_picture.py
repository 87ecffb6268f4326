#!/usr/bin/env python3
"""Draws the side picture of the metafile import wizard as a PNG file in
instruments/vi_cnvs/icons (import_side.png, 128 x 280).

A sheet of vector artwork at the top turns, through an arrow, into the
drawing objects of a process picture below it: a tank, a pipe and a valve
over a blue ground. The PNG is kept in the tree; the build stores it as the
JPEG resource (type 4193, id 2001) of the plug-in. Plain Python (zlib).
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 128, 280

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
LIGHT = (212, 212, 212)
BLUE = (0, 64, 160)
SKY = (96, 150, 220)
RED = (200, 30, 20)
GREEN = (20, 140, 40)
YELLOW = (250, 200, 60)


class Picture:
    def __init__(self):
        self.px = [[WHITE] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, c)

    def frame(self, x, y, w, h, c):
        for i in range(x, x + w):
            self.put(i, y, c)
            self.put(i, y + h - 1, c)
        for j in range(y, y + h):
            self.put(x, j, c)
            self.put(x + w - 1, j, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for s in range(steps + 1):
            x = x0 + (x1 - x0) * s / steps
            y = y0 + (y1 - y0) * s / steps
            for d in range(width):
                self.put(int(round(x)) + d, int(round(y)), c)

    def ellipse(self, cx, cy, rx, ry, c, fill=True):
        for j in range(H):
            for i in range(W):
                d = ((i + 0.5 - cx) / rx) ** 2 + ((j + 0.5 - cy) / ry) ** 2
                if (fill and d <= 1.0) or (not fill and 0.80 <= d <= 1.0):
                    self.put(i, j, c)

    def png(self):
        raw = b''.join(b'\x00' + b''.join(struct.pack('3B', *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
                chunk(b'IEND', b''))


def draw(p):
    # A ground shading from sky blue at the top to deep blue at the bottom.
    for y in range(H):
        t = y / (H - 1)
        c = tuple(int(SKY[k] + (BLUE[k] - SKY[k]) * t) for k in range(3))
        p.rect(0, y, W, 1, c)
    # The sheet of artwork with a folded corner.
    p.rect(24, 18, 80, 92, WHITE)
    p.frame(24, 18, 80, 92, BLACK)
    for k in range(14):
        p.line(90 + k, 18, 103, 31 - k, LIGHT)
    p.line(90, 18, 103, 31, BLACK)
    p.line(90, 18, 90, 31, BLACK)
    p.line(90, 31, 103, 31, BLACK)
    p.ellipse(50, 48, 16, 12, YELLOW)
    p.ellipse(50, 48, 16, 12, BLACK, fill=False)
    p.line(34, 96, 56, 70, RED, 2)
    p.line(56, 70, 74, 86, RED, 2)
    p.line(74, 86, 94, 60, RED, 2)
    p.rect(66, 40, 22, 16, GREEN)
    p.frame(66, 40, 22, 16, BLACK)
    # The arrow down to the drawing.
    p.rect(58, 120, 12, 28, WHITE)
    for k in range(12):
        p.line(50 + k, 148 + k, 77 - k, 148 + k, WHITE)
    # The process picture: a tank, a pipe and a valve.
    p.rect(18, 178, 36, 74, LIGHT)
    p.rect(18, 214, 36, 38, SKY)
    p.frame(18, 178, 36, 74, BLACK)
    p.ellipse(36, 178, 18, 6, LIGHT)
    p.ellipse(36, 178, 18, 6, BLACK, fill=False)
    p.rect(54, 236, 58, 8, GREY)
    p.frame(54, 236, 58, 8, BLACK)
    for k in range(12):
        p.line(74 + k, 228 + k // 2, 74 + k, 252 - k // 2, RED)
        p.line(97 - k, 228 + k // 2, 97 - k, 252 - k // 2, RED)
    p.line(86, 222, 86, 240, BLACK)
    p.rect(80, 218, 13, 4, BLACK)


def main():
    p = Picture()
    draw(p)
    out = os.path.join(HERE, '..', 'icons', 'import_side.png')
    with open(out, 'wb') as f:
        f.write(p.png())


if __name__ == '__main__':
    sys.exit(main())
