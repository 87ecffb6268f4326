#!/usr/bin/env python3
"""Draws the icons of the small instrument libraries as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
icons/ folder of each library. Black and white images use black and white
only (they are compiled as black and white single icons); the others are
compiled with the 16 standard colours or embedded as icon resources. The
sizes are the ones each library's table gives (20 x 20 and 40 x 40 mostly,
36 x 40, 19 x 19, 16 x 16 and 12 x 12 where the library wants them).
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INSTRUMENTS = os.path.join(HERE, '..', '..')
sys.path.insert(0, os.path.join(INSTRUMENTS, '..', 'platform', 'views', 'tools'))
import draw_stock_icons  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
FACE = (192, 192, 192)
DARK = (128, 128, 128)
RED = (255, 0, 0)
GREEN = (0, 128, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)
NAVY = (0, 0, 128)


class Canvas(draw_stock_icons.Canvas):
    """A canvas of its own width and height."""

    def __init__(self, width, height, background=None):
        super().__init__(max(width, height))
        self.width, self.height = width, height
        self.px = [[draw_stock_icons.CLEAR] * width for _ in range(height)]
        if background:
            self.rect(0, 0, width, height, background)

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c + (255,) if len(c) == 3 else c

    def png(self):
        import struct
        import zlib
        raw = b''.join(b'\x00' + b''.join(struct.pack('4B', *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
                chunk(b'IEND', b''))


def sx(c, v):
    return v * c.width // 40


def sy(c, v):
    return v * c.height // 40


def box(c, ink=BLACK):
    c.frame(0, 0, c.width, c.height, ink)


# --- Drawings (v: coordinates of a 40 x 40 drawing, scaled) -------------------------

def loop(c, ink, mark):
    """A regulator: a block with a feedback loop and its mark."""
    box(c, ink)
    c.frame(sx(c, 12), sy(c, 8), sx(c, 16), sy(c, 12), ink)
    c.line(sx(c, 4), sy(c, 14), sx(c, 12), sy(c, 14), ink)
    c.line(sx(c, 28), sy(c, 14), sx(c, 36), sy(c, 14), ink)
    c.line(sx(c, 32), sy(c, 14), sx(c, 32), sy(c, 30), ink)
    c.line(sx(c, 32), sy(c, 30), sx(c, 8), sy(c, 30), ink)
    c.line(sx(c, 8), sy(c, 30), sx(c, 8), sy(c, 14), ink)
    mark(c, ink)


def mark_pid(c, ink):
    c.line(sx(c, 14), sy(c, 18), sx(c, 20), sy(c, 10), ink)
    c.line(sx(c, 20), sy(c, 10), sx(c, 26), sy(c, 12), ink)


def mark_boolean(c, ink):
    c.line(sx(c, 14), sy(c, 18), sx(c, 20), sy(c, 18), ink)
    c.line(sx(c, 20), sy(c, 18), sx(c, 20), sy(c, 10), ink)
    c.line(sx(c, 20), sy(c, 10), sx(c, 26), sy(c, 10), ink)


def mark_step(c, ink):
    for i in range(3):
        x, y = sx(c, 14 + 4 * i), sy(c, 18 - 3 * i)
        c.line(x, y, x + sx(c, 4), y, ink)
        c.line(x + sx(c, 4), y, x + sx(c, 4), y - sy(c, 3), ink)


def text_lines(c, ink, frame, button):
    box(c, ink)
    c.frame(sx(c, 4), sy(c, 14), sx(c, 32), sy(c, 12), ink)
    c.line(sx(c, 7), sy(c, 20), sx(c, 22), sy(c, 20), ink)
    if frame:
        c.line(sx(c, 7), sy(c, 17), sx(c, 7), sy(c, 23), ink)
    if button:
        c.rect(sx(c, 28), sy(c, 14), sx(c, 8), sy(c, 12), ink)


def enter(c):
    c.line(9, 2, 9, 7, BLACK)
    c.line(3, 7, 9, 7, BLACK)
    c.line(3, 7, 5, 5, BLACK)
    c.line(3, 7, 5, 9, BLACK)


def textkit_library(c):
    box(c)
    c.glyph(['####', '#  #', '####', '#  #', '#  #'], sx(c, 8), sy(c, 10), BLACK)
    c.glyph(['### ', '#  #', '### ', '#  #', '### '], sx(c, 16), sy(c, 10), BLACK)
    c.line(sx(c, 8), sy(c, 28), sx(c, 32), sy(c, 28), BLACK)


def buffer(c, ink, op):
    box(c, ink)
    for i, h in enumerate((10, 18, 6, 14, 22)):
        x = sx(c, 6 + 6 * i)
        c.rect(x, sy(c, 34) - sy(c, h), max(1, sx(c, 4)), sy(c, h), ink)
    if op == 'sum':
        c.line(sx(c, 26), sy(c, 6), sx(c, 34), sy(c, 6), RED if ink != BLACK else BLACK)
        c.line(sx(c, 30), sy(c, 2), sx(c, 30), sy(c, 10), RED if ink != BLACK else BLACK)
    elif op == 'convert':
        c.line(sx(c, 24), sy(c, 6), sx(c, 34), sy(c, 6), ink)
        c.line(sx(c, 31), sy(c, 3), sx(c, 34), sy(c, 6), ink)
        c.line(sx(c, 31), sy(c, 9), sx(c, 34), sy(c, 6), ink)


def buffer_colour(c, op):
    c.rect(0, 0, c.width, c.height, WHITE)
    buffer(c, NAVY, op)


def mux(c, demux):
    box(c)
    left, right = (sx(c, 8), sx(c, 32)) if not demux else (sx(c, 32), sx(c, 8))
    for y in (10, 20, 30):
        c.line(sx(c, 2) if not demux else sx(c, 38), sy(c, y), left, sy(c, y), BLACK)
    c.line(left, sy(c, 6), left, sy(c, 34), BLACK)
    c.line(left, sy(c, 6), right, sy(c, 14), BLACK)
    c.line(left, sy(c, 34), right, sy(c, 26), BLACK)
    c.line(right, sy(c, 14), right, sy(c, 26), BLACK)
    c.line(right, sy(c, 20), sx(c, 38) if not demux else sx(c, 2), sy(c, 20), BLACK)


def state(c, on):
    c.disc(8, 8, 6.5, GREEN if on else DARK)
    c.ring(8, 8, 7, BLACK)


def keyboard(c):
    c.rect(0, 0, c.width, c.height, FACE)
    box(c, DARK)
    for j in range(3):
        for i in range(4):
            c.frame(sx(c, 4 + 8 * i), sy(c, 8 + 9 * j), max(2, sx(c, 7)), max(2, sy(c, 7)), BLACK)


def file_page(c):
    c.rect(sx(c, 8), sy(c, 4), sx(c, 24), sy(c, 32), WHITE)
    c.frame(sx(c, 8), sy(c, 4), sx(c, 24), sy(c, 32), BLACK)
    for y in (12, 18, 24):
        c.line(sx(c, 12), sy(c, y), sx(c, 28), sy(c, y), NAVY)


def scanner(c):
    file_page(c)
    c.ring(sx(c, 26), sy(c, 26), sx(c, 8), RED, 1.5)
    c.line(sx(c, 31), sy(c, 31), sx(c, 37), sy(c, 37), RED)


def utilities(c):
    keyboard(c)
    c.disc(sx(c, 30), sy(c, 30), sx(c, 7), YELLOW)


def integrator(c, timed):
    c.rect(0, 0, c.width, c.height, WHITE)
    box(c, NAVY)
    c.glyph(['  ##', ' #  ', ' #  ', ' #  ', ' #  ', ' #  ', '##  '], sx(c, 8), sy(c, 10), BLACK)
    c.line(sx(c, 18), sy(c, 30), sx(c, 34), sy(c, 12), RED)
    if timed:
        c.ring(sx(c, 30), sy(c, 30), sx(c, 7), NAVY)


def arith_library(c):
    integrator(c, False)
    c.line(sx(c, 18), sy(c, 34), sx(c, 34), sy(c, 34), GREEN)


def crt(c):
    c.rect(0, 0, c.width, c.height, BLACK)
    c.frame(sx(c, 2), sy(c, 2), c.width - 2 * sx(c, 2), c.height - 2 * sy(c, 2), DARK)
    c.ring(sx(c, 20), sy(c, 20), sx(c, 12), GREEN)
    c.line(sx(c, 20), sy(c, 6), sx(c, 20), sy(c, 34), DARK)
    c.line(sx(c, 6), sy(c, 20), sx(c, 34), sy(c, 20), DARK)


def drawing(c):
    """A vector drawing: a box, an ellipse and a polyline on white paper."""
    c.rect(0, 0, c.width, c.height, WHITE)
    box(c, BLACK)
    c.rect(sx(c, 5), sy(c, 22), sx(c, 14), sy(c, 12), YELLOW)
    c.frame(sx(c, 5), sy(c, 22), sx(c, 14), sy(c, 12), BLACK)
    c.disc(sx(c, 27), sy(c, 13), sx(c, 7), RED)
    c.line(sx(c, 4), sy(c, 16), sx(c, 14), sy(c, 6), BLUE)
    c.line(sx(c, 14), sy(c, 6), sx(c, 22), sy(c, 30), BLUE)
    c.line(sx(c, 22), sy(c, 30), sx(c, 36), sy(c, 26), BLUE)


def activex(c):
    c.rect(0, 0, c.width, c.height, FACE)
    box(c, NAVY)
    c.frame(sx(c, 8), sy(c, 8), sx(c, 24), sy(c, 24), BLUE)
    c.line(sx(c, 8), sy(c, 8), sx(c, 32), sy(c, 32), RED)
    c.line(sx(c, 32), sy(c, 8), sx(c, 8), sy(c, 32), RED)


def pane(c):
    c.rect(0, 0, c.width, c.height, WHITE)
    box(c, NAVY)
    for y in (6, 10, 14):
        c.line(sx(c, 10), sy(c, y * 2), sx(c, 32), sy(c, y * 2), BLUE)


def bw(draw):
    def paint(c):
        c.rect(0, 0, c.width, c.height, WHITE)
        draw(c)
    return paint


ICONS = {
    'regulators': [
        ('library40', 40, 40, lambda c: (c.rect(0, 0, 40, 40, WHITE), loop(c, NAVY, mark_pid),
                                         c.disc(32, 32, 5, RED))),
        ('pid20', 20, 20, bw(lambda c: loop(c, BLACK, mark_pid))),
        ('pid40', 40, 40, bw(lambda c: loop(c, BLACK, mark_pid))),
        ('boolean20', 20, 20, bw(lambda c: loop(c, BLACK, mark_boolean))),
        ('boolean40', 36, 40, bw(lambda c: loop(c, BLACK, mark_boolean))),
        ('step20', 19, 19, bw(lambda c: loop(c, BLACK, mark_step))),
        ('step40', 36, 40, bw(lambda c: loop(c, BLACK, mark_step))),
    ],
    'text': [
        ('library40', 40, 40, bw(textkit_library)),
        ('display20', 20, 20, bw(lambda c: text_lines(c, BLACK, False, False))),
        ('display40', 40, 40, bw(lambda c: text_lines(c, BLACK, False, False))),
        ('control20', 20, 20, bw(lambda c: text_lines(c, BLACK, True, False))),
        ('control40', 40, 40, bw(lambda c: text_lines(c, BLACK, True, False))),
        ('switch20', 20, 20, bw(lambda c: text_lines(c, BLACK, False, True))),
        ('switch40', 40, 40, bw(lambda c: text_lines(c, BLACK, False, True))),
        ('enter12', 12, 12, bw(enter)),
    ],
    'buffers': [
        ('display40', 40, 40, bw(lambda c: buffer(c, BLACK, None))),
        ('display20', 20, 20, lambda c: buffer_colour(c, None)),
        ('summator20', 20, 20, lambda c: buffer_colour(c, 'sum')),
        ('summator40', 40, 40, bw(lambda c: buffer(c, BLACK, 'sum'))),
        ('convertor40', 40, 40, bw(lambda c: buffer(c, BLACK, 'convert'))),
        ('convertor20', 20, 20, bw(lambda c: buffer(c, BLACK, 'convert'))),
    ],
    'switches': [
        ('multiplexer40', 40, 40, bw(lambda c: mux(c, False))),
        ('demultiplexer40', 40, 40, bw(lambda c: mux(c, True))),
        ('multiplexer20', 20, 20, bw(lambda c: mux(c, False))),
        ('demultiplexer20', 20, 20, bw(lambda c: mux(c, True))),
        ('active16', 16, 16, lambda c: state(c, True)),
        ('inactive16', 16, 16, lambda c: state(c, False)),
    ],
    'utilities': [
        ('library40', 40, 40, utilities),
        ('library20', 20, 20, utilities),
        ('keyboard40', 40, 40, keyboard),
        ('keyboard20', 20, 20, keyboard),
        ('file40', 40, 40, file_page),
        ('file20', 20, 20, file_page),
        ('scanner40', 40, 40, scanner),
        ('scanner20', 20, 20, scanner),
    ],
    'integrators': [
        ('library40', 40, 40, arith_library),
        ('library20', 20, 20, arith_library),
        ('integrator40', 40, 40, lambda c: integrator(c, False)),
        ('integrator20', 20, 20, lambda c: integrator(c, False)),
        ('time40', 40, 40, lambda c: integrator(c, True)),
        ('time20', 20, 20, lambda c: integrator(c, True)),
    ],
    'vi_cnvs': [
        ('draw40', 40, 40, drawing),
        ('draw20', 20, 20, drawing),
    ],
    'xy_recorder': [
        ('library40', 40, 40, crt),
        ('library20', 20, 20, crt),
    ],
    'activex': [
        ('library20', 20, 20, activex),
        ('library40', 40, 40, activex),
        ('pane20', 20, 20, pane),
    ],
}


def main():
    for folder, icons in ICONS.items():
        out = os.path.join(INSTRUMENTS, folder, 'icons')
        os.makedirs(out, exist_ok=True)
        for name, width, height, draw in icons:
            c = Canvas(width, height)
            draw(c)
            with open(os.path.join(out, name + '.png'), 'wb') as f:
                f.write(c.png())


if __name__ == '__main__':
    main()
