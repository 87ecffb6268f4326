#!/usr/bin/env python3
"""Draws the generation wizard's picture (pictures/generate.png, 120 x 240).

Run it after changing the drawing; the PNG file is kept in the tree and
embedded as the JPEG resource 102 of libqk_ide.so: a blue gradient with
three documents gathered by an arrow into a folder.
"""
import os
import struct
import zlib

W, H = 120, 240
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'pictures', 'generate.png')


def picture():
    px = [[(0, 0, 0)] * W for _ in range(H)]
    for y in range(H):
        t = y / (H - 1)
        c = (int(24 + 40 * t), int(64 + 90 * t), int(140 + 100 * t))
        for x in range(W):
            px[y][x] = c

    def rect(x0, y0, w, h, c):
        for y in range(max(0, y0), min(H, y0 + h)):
            for x in range(max(0, x0), min(W, x0 + w)):
                px[y][x] = c

    def frame(x0, y0, w, h, c):
        rect(x0, y0, w, 1, c)
        rect(x0, y0 + h - 1, w, 1, c)
        rect(x0, y0, 1, h, c)
        rect(x0 + w - 1, y0, 1, h, c)

    white, grey, navy, yellow, brown = (255, 255, 255), (128, 128, 128), (0, 0, 96), (250, 200, 60), (160, 110, 30)
    for i, (x, y) in enumerate(((14, 24), (46, 40), (78, 24))):
        rect(x, y, 28, 36, white)
        frame(x, y, 28, 36, grey)
        for k in range(4):
            rect(x + 5, y + 8 + 6 * k, 18, 1, navy)
    # The arrow down to the folder.
    rect(57, 86, 6, 70, white)
    for k in range(14):
        rect(60 - k, 156 + k, 2 * k + 1, 1, white)
    # The folder.
    rect(24, 176, 30, 8, brown)
    rect(24, 182, 72, 40, yellow)
    frame(24, 182, 72, 40, brown)
    return px


def write_png(path, px):
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in px)

    def chunk(tag, data):
        body = tag + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


if __name__ == '__main__':
    write_png(OUT, picture())
