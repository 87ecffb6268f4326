#!/usr/bin/env python3
"""Draws the service module's icons as PNG files (qk_serv/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
embedded as icon resources of the core library when it is built. It writes
the busy window's frames for a display of 16 colours (busy16_frameN.png),
each pixel of the frames for deeper displays (busy_frameN.png, kept as they
were drawn) turned into the nearest colour of the 16-colour standard table,
and the user list editor's two tool-button icons, 16 x 16: a row inserted
into a table (user_insert_row.png) and a row taken out of it
(user_delete_row.png). Plain Python (zlib), no imaging library needed.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, '..', 'icons')
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'platform', 'views', 'tools'))
import draw_stock_icons as stock  # noqa: E402

# The 16-colour standard table of the framework (views/vicon_format.h).
STANDARD16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
              (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
              (255, 0, 255), (0, 255, 255), (255, 255, 255)]

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
NAVY = (0, 0, 128)
GREEN = (0, 128, 0)
RED = (255, 0, 0)
CELL = (255, 255, 255)
ROW = (255, 255, 0)


def read_png(path):
    """The pixels (rows of RGBA tuples) of an 8-bit RGBA PNG file without interlace."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG file')
    at, idat, width, height = 8, b'', 0, 0
    while at < len(data):
        n, = struct.unpack('>I', data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise ValueError(path + ': not 8-bit RGBA without interlace')
        elif kind == b'IDAT':
            idat += body
    raw, stride, rows, prev, p = zlib.decompress(idat), width * 4, [], bytearray(width * 4), 0
    for _ in range(height):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        prev = line
    return rows


def nearest16(rgb):
    return min(STANDARD16, key=lambda s: sum((u - v) * (u - v) for u, v in zip(rgb, s)))


def to16(rows):
    """A canvas of the picture with every opaque pixel in its nearest standard colour."""
    c = stock.Canvas(len(rows))
    for y, row in enumerate(rows):
        for x, p in enumerate(row):
            if p[3] >= 128:
                c.put(x, y, nearest16(p[:3]))
    return c


def table(c, rows):
    """A small table of three columns; rows: the y of each row line."""
    for y in rows:
        c.rect(1, y, 11, 3, CELL)
        c.frame(1, y - 1, 11, 5, BLACK)
        c.line(4, y, 4, y + 2, BLACK)
        c.line(8, y, 8, y + 2, BLACK)


def insert_row(c):
    table(c, (2, 10))
    c.rect(2, 6, 9, 3, ROW)
    c.frame(1, 5, 11, 5, NAVY)
    c.rect(12, 7, 3, 1, GREEN)
    c.rect(13, 6, 1, 3, GREEN)


def delete_row(c):
    table(c, (2, 10))
    c.frame(1, 5, 11, 5, GREY)
    c.line(12, 5, 15, 8, RED)
    c.line(15, 5, 12, 8, RED)


def main():
    for i in range(6):
        frames = read_png(os.path.join(ICONS, 'busy_frame%d.png' % i))
        with open(os.path.join(ICONS, 'busy16_frame%d.png' % i), 'wb') as f:
            f.write(to16(frames).png())
    stock.write_icons(ICONS, {'user_insert_row.png': insert_row, 'user_delete_row.png': delete_row})


if __name__ == '__main__':
    main()
