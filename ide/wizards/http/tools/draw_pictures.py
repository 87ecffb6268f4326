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

It also draws the GIF pictures among the web application's support files
(support/): the switch states (sw_on, sw_off, sw_ch), the window's close
boxes and icons (close, dclose, qk, win), the tool tree's lines and nodes
(d_n_d, d_n_t, d_n_m, d_o_t, d_o_m, d_c_t, d_c_m) and the eyes (eye-on,
eye-off).

And it writes the icon files of the tests' fixture applications
(tests/data/icons, icon containers of 16 x 16 pictures): lamp_on.mic and
lamp_off.mic and change.mic, each with a second, grey entry (the disabled
look a switch state needs; a change box's page shows its true state's
picture).
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

ICONS = os.path.join(HERE, '..', 'data', 'icons')
SUPPORT = os.path.join(HERE, '..', 'support')
PICTURES = os.path.join(HERE, '..', 'data', 'pictures')
FIXTURE_ICONS = os.path.join(HERE, '..', 'tests', 'data', 'icons')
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


def gif(width, height, palette, pixels):
    """A GIF89a picture of palette indexes (up to four colours, index 0
    transparent). The LZW stream sends a clear code before its table would
    grow, so every code keeps the first width."""
    palette = list(palette) + [(0, 0, 0)] * (4 - len(palette))
    min_code = 2
    clear, end = 1 << min_code, (1 << min_code) + 1
    width_bits = min_code + 1
    codes = []
    run = 0
    for p in pixels:
        if run == 0:
            codes.append(clear)
        codes.append(p)
        run = (run + 1) % ((1 << min_code) - 2)
    codes.append(end)
    bits, nbits, data = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width_bits
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    out = bytearray(b'GIF89a') + struct.pack('<HHBBB', width, height, 0x81, 0, 0)
    for c in palette:
        out += bytes(c)
    out += b'\x21\xf9\x04\x01\x00\x00\x00\x00'
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, width, height, 0) + bytes([min_code])
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes([len(block)]) + block
    return bytes(out + b'\x00\x3b')


class Grid:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [0] * (w * h)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, c)

    def frame(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def hline(self, x0, x1, y, c, dotted=False):
        for x in range(x0, x1 + 1):
            if not dotted or x % 2 == 0:
                self.put(x, y, c)

    def vline(self, x, y0, y1, c, dotted=False):
        for y in range(y0, y1 + 1):
            if not dotted or y % 2 == 0:
                self.put(x, y, c)

    def cross(self, x, y, n, c):
        for k in range(n):
            self.put(x + k, y + k, c)
            self.put(x + n - 1 - k, y + k, c)


def support_pictures():
    """The pictures by file name: (width, height, palette, pixels)."""
    pics = {}
    grey_palette = [(255, 255, 255), (0, 0, 0), (128, 128, 128), (255, 255, 255)]

    def switch(on):
        g = Grid(42, 42)
        g.rect(4, 4, 34, 34, 2)
        g.frame(4, 4, 34, 34, 1)
        g.rect(10, 10 if on else 22, 22, 10, 3)
        g.frame(10, 10 if on else 22, 22, 10, 1)
        return (42, 42, [(255, 255, 255), (0, 0, 0), (0, 160, 0) if on else (160, 0, 0), (255, 255, 255)], g.px)

    pics['sw_on.gif'] = switch(True)
    pics['sw_off.gif'] = switch(False)
    g = Grid(40, 40)
    g.rect(6, 6, 28, 28, 3)
    g.frame(6, 6, 28, 28, 1)
    g.rect(12, 18, 16, 4, 2)
    pics['sw_ch.gif'] = (40, 40, [(255, 255, 255), (0, 0, 0), (0, 0, 128), (224, 224, 224)], g.px)

    def close(dark):
        g = Grid(16, 14)
        g.rect(0, 0, 16, 14, 3)
        g.frame(0, 0, 16, 14, 1)
        g.cross(4, 3, 8, 2)
        return (16, 14, [(255, 255, 255), (0, 0, 0), (0, 0, 0) if dark else (128, 128, 128), (192, 192, 192)], g.px)

    pics['close.gif'] = close(False)
    pics['dclose.gif'] = close(True)
    g = Grid(16, 16)
    g.rect(2, 2, 12, 12, 2)
    g.frame(2, 2, 12, 12, 1)
    g.rect(5, 5, 6, 6, 3)
    pics['qk.gif'] = (16, 16, [(255, 255, 255), (0, 0, 128), (0, 128, 128), (255, 255, 255)], g.px)
    g = Grid(16, 16)
    g.rect(1, 2, 14, 12, 3)
    g.frame(1, 2, 14, 12, 1)
    g.rect(1, 2, 14, 3, 2)
    pics['win.gif'] = (16, 16, [(255, 255, 255), (0, 0, 0), (0, 0, 128), (255, 255, 255)], g.px)

    def tree(vertical_down, vertical_up, node, box_open):
        g = Grid(17, 17)
        if vertical_up:
            g.vline(8, 0, 8, 2, dotted=True)
        if vertical_down:
            g.vline(8, 8, 16, 2, dotted=True)
        if node:
            g.hline(8, 16, 8, 2, dotted=True)
        if box_open is not None:
            g.rect(4, 4, 9, 9, 3)
            g.frame(4, 4, 9, 9, 1)
            g.hline(6, 10, 8, 1)
            if not box_open:
                g.vline(8, 6, 10, 1)
        return (17, 17, grey_palette, g.px)

    pics['d_n_d.gif'] = tree(True, True, False, None)   # a line down past a level
    pics['d_n_t.gif'] = tree(False, True, True, None)   # the last entry, no children
    pics['d_n_m.gif'] = tree(True, True, True, None)    # an entry with more below
    pics['d_o_t.gif'] = tree(False, True, True, True)   # open, last
    pics['d_o_m.gif'] = tree(True, True, True, True)    # open, more below
    pics['d_c_t.gif'] = tree(False, True, True, False)  # closed, last
    pics['d_c_m.gif'] = tree(True, True, True, False)   # closed, more below

    def eye(on):
        g = Grid(16, 16)
        for x in range(1, 15):
            d = abs(x - 7.5)
            h = int(5 - d * 0.6)
            g.put(x, 8 - h, 1)
            g.put(x, 8 + h, 1)
        if on:
            g.rect(6, 6, 4, 5, 2)
        else:
            g.cross(2, 1, 13, 3)
        return (16, 16, [(255, 255, 255), (0, 0, 0), (0, 0, 128), (208, 0, 0)], g.px)

    pics['eye-on.gif'] = eye(True)
    pics['eye-off.gif'] = eye(False)
    return pics


def mic(width, height, entries):
    """An icon container ".MIC" of 8-bit entries, each (palette, pixels)
    with pixels as palette indexes, top row first; no pixel transparent."""
    row8 = (width + 3) // 4 * 4
    row1 = (width + 31) // 32 * 4
    blocks = []
    for palette, pixels in entries:
        table = b''.join(bytes((b, g, r, 0)) for r, g, b in palette) + bytes(4 * (256 - len(palette)))
        records = struct.pack('<III', 1, 0, len(table)) + table
        mask = b'.D01' + bytes(row1 * height)
        rows = b''.join(bytes(pixels[y * width:(y + 1) * width]) + bytes(row8 - width) for y in range(height))
        head = 16
        entry = b'.DIC' + struct.pack('<III', head, head + len(records), head + len(records) + len(mask))
        blocks.append(entry + records + mask + b'.D08' + rows)
    out = bytearray(b'.MIC' + struct.pack('<III', width, height, len(blocks)))
    at = len(out) + 4 * len(blocks)
    for b in blocks:
        out += struct.pack('<I', at)
        at += len(b)
    for b in blocks:
        out += b
    return bytes(out)


def fixture_icons():
    """The fixture icon files by name: their bytes."""
    def grey(palette):
        return [((r * 30 + g * 59 + b * 11) // 100,) * 3 for r, g, b in palette]

    def lamp(light):
        g = Grid(16, 16)
        g.rect(0, 0, 16, 16, 1)
        g.frame(0, 0, 16, 16, 2)
        for j in range(16):
            for i in range(16):
                if (i + 0.5 - 8) ** 2 + (j + 0.5 - 8) ** 2 <= 25:
                    g.put(i, j, 3)
        g.rect(6, 5, 2, 2, 4)
        return [(192, 192, 192), (160, 160, 160), (64, 64, 64), light, (255, 255, 255)], g.px

    on = lamp((255, 208, 0))
    off = lamp((96, 48, 0))
    change = Grid(16, 16)
    change.rect(0, 0, 16, 16, 0)
    change.frame(0, 0, 16, 16, 1)
    change.cross(4, 4, 8, 2)
    change_palette = [(0, 64, 160), (0, 0, 0), (255, 255, 255)]
    return {
        'lamp_on.mic': mic(16, 16, [on, (grey(on[0]), on[1])]),
        'lamp_off.mic': mic(16, 16, [off, (grey(off[0]), off[1])]),
        'change.mic': mic(16, 16, [(change_palette, change.px), (grey(change_palette), change.px)]),
    }


def main():
    os.makedirs(ICONS, exist_ok=True)
    os.makedirs(PICTURES, exist_ok=True)
    for number, draw in ((1001, icon_globe), (1002, icon_cross), (1003, icon_error), (1004, icon_install),
                         (1005, icon_wizard)):
        with open(os.path.join(ICONS, '%d.png' % number), 'wb') as f:
            f.write(draw().png())
    with open(os.path.join(PICTURES, '101.png'), 'wb') as f:
        f.write(picture())
    os.makedirs(SUPPORT, exist_ok=True)
    for name, (w, h, palette, pixels) in sorted(support_pictures().items()):
        with open(os.path.join(SUPPORT, name), 'wb') as f:
            f.write(gif(w, h, palette, pixels))
    os.makedirs(FIXTURE_ICONS, exist_ok=True)
    for name, data in sorted(fixture_icons().items()):
        with open(os.path.join(FIXTURE_ICONS, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
