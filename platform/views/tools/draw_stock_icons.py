#!/usr/bin/env python3
"""Draws the framework's stock icons as PNG files (platform/views/data/stock).

Run it after changing a drawing; the PNG files are kept in the tree and
turned into icon resources of the views library when it is built. Small
icons are 16 x 16 pixels, the message box icons 32 x 32. Plain Python (zlib),
no imaging library needed.
"""
import os
import struct
import sys
import zlib

CLEAR = (0, 0, 0, 0)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c + (255,) if len(c) == 3 else c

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

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for j in range(self.size):
            for i in range(self.size):
                if (i + 0.5 - cx) ** 2 + (j + 0.5 - cy) ** 2 <= r * r:
                    self.put(i, j, c)

    def ring(self, cx, cy, r, c, width=1.0):
        for j in range(self.size):
            for i in range(self.size):
                d = ((i + 0.5 - cx) ** 2 + (j + 0.5 - cy) ** 2) ** 0.5
                if r - width <= d <= r:
                    self.put(i, j, c)

    def glyph(self, rows, x, y, c):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    self.put(x + i, y + j, c)

    def png(self):
        raw = b''.join(b'\x00' + b''.join(struct.pack('4B', *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack('>IIBBBBB', self.size, self.size, 8, 6, 0, 0, 0)
        return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
YELLOW = (255, 208, 64)
DARKYELLOW = (176, 128, 0)
BLUE = (0, 64, 192)
RED = (208, 0, 0)
GREEN = (0, 144, 0)


def page(c, x=3, y=1, w=10, h=14):
    c.rect(x, y, w, h, WHITE)
    c.frame(x, y, w, h, BLACK)


def folder(c):
    c.rect(1, 5, 14, 9, YELLOW)
    c.frame(1, 5, 14, 9, DARKYELLOW)
    c.rect(1, 3, 6, 3, YELLOW)
    c.frame(1, 3, 6, 3, DARKYELLOW)


def lens(c, x, y):
    c.ring(x, y, 4, BLACK, 1.2)
    c.disc(x, y, 2.8, (200, 230, 255))
    c.line(int(x + 2), int(y + 2), int(x + 6), int(y + 6), BLACK)
    c.line(int(x + 3), int(y + 2), int(x + 6), int(y + 5), BLACK)


def draw_new(c):
    page(c)
    c.line(10, 1, 12, 3, BLACK)


def draw_open(c):
    folder(c)
    c.line(4, 13, 7, 8, DARKYELLOW)
    c.rect(5, 8, 10, 6, (255, 232, 128))


def draw_save(c):
    c.rect(1, 1, 14, 14, BLUE)
    c.rect(4, 1, 8, 5, WHITE)
    c.rect(4, 9, 8, 6, LIGHT)
    c.rect(9, 2, 2, 3, BLUE)


def draw_printer(c):
    c.rect(4, 1, 8, 5, WHITE)
    c.frame(4, 1, 8, 5, BLACK)
    c.rect(1, 6, 14, 6, LIGHT)
    c.frame(1, 6, 14, 6, BLACK)
    c.rect(4, 10, 8, 5, WHITE)
    c.frame(4, 10, 8, 5, BLACK)
    c.put(12, 8, GREEN)


def draw_cut(c):
    c.line(4, 1, 9, 9, BLACK)
    c.line(11, 1, 6, 9, BLACK)
    c.ring(5, 12, 3, BLACK, 1.2)
    c.ring(11, 12, 3, BLACK, 1.2)


def draw_copy(c):
    page(c, 1, 1, 9, 11)
    page(c, 6, 4, 9, 11)
    for y in (7, 9, 11):
        c.line(8, y, 12, y, GREY)


def draw_paste(c):
    c.rect(2, 2, 10, 13, DARKYELLOW)
    c.rect(5, 1, 4, 3, GREY)
    page(c, 7, 6, 8, 9)


def draw_delete(c):
    for d in (0, 1):
        c.line(3 + d, 3, 12 + d, 12, RED)
        c.line(12 + d, 3, 3 + d, 12, RED)


def draw_find(c):
    lens(c, 6, 6)


def draw_find_next(c):
    lens(c, 6, 6)
    c.rect(11, 1, 4, 2, GREEN)
    c.line(13, 0, 15, 2, GREEN)


def draw_replace(c):
    c.glyph(['.##.', '#..#', '####', '#..#', '#..#'], 1, 1, BLUE)
    c.glyph(['###.', '#..#', '###.', '#..#', '###.'], 10, 10, RED)
    c.line(6, 4, 11, 8, BLACK)
    c.line(11, 8, 9, 8, BLACK)
    c.line(11, 8, 11, 6, BLACK)


def draw_font(c):
    c.glyph(['...##...', '..#..#..', '..#..#..', '.#....#.', '.######.', '#......#', '#......#'], 1, 2, BLACK)
    c.glyph(['.##', '#.#', '.##'], 11, 6, BLUE)
    c.rect(1, 12, 14, 2, BLUE)


def draw_dir_browse(c):
    folder(c)
    c.rect(9, 11, 6, 4, WHITE)
    c.glyph(['#.#.#'], 9, 13, BLACK)


def draw_file_browse(c):
    page(c, 2, 1, 9, 12)
    c.rect(9, 11, 6, 4, WHITE)
    c.glyph(['#.#.#'], 9, 13, BLACK)


def draw_check(checked):
    def draw(c):
        c.rect(2, 2, 12, 12, WHITE)
        c.frame(2, 2, 12, 12, GREY)
        if checked:
            for d in (0, 1):
                c.line(4, 7 + d, 6, 9 + d, BLACK)
                c.line(6, 9 + d, 11, 4 + d, BLACK)
    return draw


def big_mark(fill, text_rows, shape):
    def draw(c):
        if shape == 'triangle':
            for y in range(3, 30):
                half = (y - 3) * 14 // 27
                c.rect(16 - half, y, 2 * half + 1, 1, fill)
            c.line(16, 2, 1, 30, BLACK)
            c.line(16, 2, 30, 30, BLACK)
            c.line(1, 30, 30, 30, BLACK)
        elif shape == 'octagon':
            for y in range(2, 30):
                cut = max(0, 8 - (y - 2), (y - 2) - 19)
                c.rect(2 + cut, y, 28 - 2 * cut, 1, fill)
        else:
            c.disc(16, 16, 14, fill)
            c.ring(16, 16, 14.5, BLACK, 1.0)
        colour = WHITE if shape != 'triangle' else BLACK
        c.glyph(text_rows, 16 - len(text_rows[0]) // 2, 16 - len(text_rows) // 2 + (3 if shape == 'triangle' else 0),
                colour)
    return draw


EXCLAMATION = ['##', '##', '##', '##', '##', '##', '##', '..', '##', '##']
QUESTION = ['.####.', '##..##', '....##', '...##.', '..##..', '..##..', '......', '..##..', '..##..']
INFO = ['##', '##', '..', '##', '##', '##', '##', '##', '##', '##']
STOP = ['##....##', '.##..##.', '..####..', '...##...', '..####..', '.##..##.', '##....##']

SMALL = {
    'new': draw_new, 'open': draw_open, 'save': draw_save, 'printer': draw_printer, 'cut': draw_cut,
    'copy': draw_copy, 'paste': draw_paste, 'delete': draw_delete, 'find': draw_find,
    'findnext': draw_find_next, 'replace': draw_replace, 'fontselect': draw_font,
    'dirbrowse': draw_dir_browse, 'filebrowse': draw_file_browse, 'lbcheck0': draw_check(False),
    'lbcheck1': draw_check(True),
}
BIG = {
    'emark': big_mark(YELLOW, EXCLAMATION, 'triangle'), 'qmark': big_mark(BLUE, QUESTION, 'disc'),
    'info': big_mark(BLUE, INFO, 'disc'), 'stop': big_mark(RED, STOP, 'octagon'),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'data', 'stock')
    os.makedirs(out, exist_ok=True)
    for table, size in ((SMALL, 16), (BIG, 32)):
        for name, draw in table.items():
            c = Canvas(size)
            draw(c)
            with open(os.path.join(out, name + '.png'), 'wb') as f:
                f.write(c.png())


def write_icons(out, drawings, size=16):
    """Draws each icon of a table {file name: drawing} into a PNG file in out."""
    os.makedirs(out, exist_ok=True)
    for name, draw in drawings.items():
        c = Canvas(size)
        draw(c)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
