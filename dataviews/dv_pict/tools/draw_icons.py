#!/usr/bin/env python3
"""Draws the image view's own icons.

Run it after changing a drawing; what it writes is kept in the tree:
- src/icon_images.cpp: the fourteen tool icons (20 x 20 points, Search
  32 x 32) in the framework's single-icon form, 16 colours with a mask,
  and the view's own two-colour icon (40 x 40), as byte arrays;
- data/icons/ok.png, add.png, del.png: the icons the build embeds as icon
  resources 1000, 1001 and 1002 of the library.
Colours are those of the standard 16-colour table, which the single-icon
form uses.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
       (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY = VGA[0], VGA[1], VGA[2], VGA[3], VGA[4]
TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, WHITE = VGA[6], VGA[7], VGA[8], VGA[9], VGA[10], VGA[11], VGA[12], VGA[15]


def arrow(c, x0, y, x1, col):
    """A horizontal arrow from x0 to x1 (head at x1) on row y."""
    c.line(x0, y, x1, y, col)
    c.line(x0, y + 1, x1, y + 1, col)
    d = 1 if x1 > x0 else -1
    for k in range(5):
        c.line(x1 - d * k, y - k + 1, x1 - d * k, y + k, col)


def draw_search(c):
    c.ring(13, 13, 9, BLACK, 2.0)
    c.disc(13, 13, 7, WHITE)
    c.disc(11, 11, 2.5, TEAL)
    for k in range(9):
        c.rect(19 + k, 19 + k, 3, 3, MAROON)


def draw_stop(c):
    c.rect(4, 4, 12, 12, RED)
    c.frame(4, 4, 12, 12, MAROON)


def draw_start(c):
    for x in range(5, 15):
        h = (15 - x) * 6 // 10
        c.line(x, 10 - h, x, 10 + h, GREEN)


def draw_undo(c):
    c.ring(11, 11, 6, NAVY, 2.0)
    c.rect(3, 11, 9, 8, (0, 0, 0, 0))
    for k in range(4):
        c.line(2 + k, 10 - k, 2 + k, 10 + k, NAVY)


def draw_list(c):
    c.rect(4, 2, 12, 16, WHITE)
    c.frame(4, 2, 12, 16, BLACK)
    for y in (5, 8, 11, 14):
        c.line(6, y, 13, y, NAVY)


def draw_info(c):
    c.disc(10, 10, 8, BLUE)
    c.rect(9, 5, 2, 2, WHITE)
    c.rect(9, 8, 2, 7, WHITE)


def draw_stop2(c):
    c.rect(5, 5, 10, 10, RED)
    c.frame(3, 3, 14, 14, BLACK)


def draw_start2(c):
    for x in range(3, 10):
        h = (10 - x) * 7 // 8
        c.line(x, 10 - h, x, 10 + h, GREEN)
        c.line(x + 7, 10 - h, x + 7, 10 + h, GREEN)


def draw_next(c):
    arrow(c, 3, 9, 16, NAVY)


def draw_prev(c):
    arrow(c, 16, 9, 3, NAVY)


def draw_param(c):
    for x, knob in ((5, 12), (10, 6), (15, 10)):
        c.line(x, 3, x, 16, BLACK)
        c.rect(x - 2, knob, 5, 3, RED)


def draw_rotate(c):
    c.ring(10, 10, 7, GREEN, 2.0)
    c.rect(10, 2, 8, 7, (0, 0, 0, 0))
    for k in range(4):
        c.line(10 + k, 1 + k, 10 + k, 7 - k, GREEN)


def draw_vmirror(c):
    c.line(10, 1, 10, 18, GREY)
    for k in range(6):
        c.line(3 + k, 10 - k, 3 + k, 10 + k, NAVY)
        c.line(16 - k, 10 - k, 16 - k, 10 + k, (0, 128, 128))


def draw_hmirror(c):
    c.line(1, 10, 18, 10, GREY)
    for k in range(6):
        c.line(10 - k, 3 + k, 10 + k, 3 + k, NAVY)
        c.line(10 - k, 16 - k, 10 + k, 16 - k, (0, 128, 128))


def draw_imager(c):
    """The view's own icon: a framed picture of hills under a sun."""
    c.rect(0, 0, 40, 40, WHITE)
    c.frame(2, 4, 36, 30, BLACK)
    c.frame(3, 5, 34, 28, BLACK)
    c.ring(28, 13, 4, BLACK, 1.5)
    for x in range(4, 36):
        y = int(26 - 7 * math.sin((x - 4) / 31 * math.pi))
        c.line(x, y, x, 31, BLACK)


def draw_ok(c):
    for k in range(5):
        c.rect(3 + k, 9 + k, 2, 2, GREEN)
    for k in range(9):
        c.rect(8 + k, 13 - k, 2, 2, GREEN)


def draw_add(c):
    c.rect(8, 3, 4, 14, GREEN)
    c.rect(3, 8, 14, 4, GREEN)


def draw_del(c):
    for k in range(12):
        c.rect(4 + k, 4 + k, 2, 2, RED)
        c.rect(15 - k, 4 + k, 2, 2, RED)


TOOLS = [('Search', draw_search, 32), ('Stop', draw_stop, 20), ('Start', draw_start, 20), ('Undo', draw_undo, 20),
         ('List', draw_list, 20), ('Info', draw_info, 20), ('Stop2', draw_stop2, 20), ('Start2', draw_start2, 20),
         ('Next', draw_next, 20), ('Prev', draw_prev, 20), ('Param', draw_param, 20), ('Rotate', draw_rotate, 20),
         ('VMirror', draw_vmirror, 20), ('HMirror', draw_hmirror, 20)]
RESOURCES = [('ok', draw_ok), ('add', draw_add), ('del', draw_del)]


def block(tag, w, h, rows):
    return tag + bytes([w & 0xFF, w >> 8, h & 0xFF, h >> 8]) + rows


def nearest(p):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(VGA[i], p[:3])))


def nic16(c):
    """16 colours with a mask (1 transparent)."""
    n = c.size
    mask = b''
    pixels = b''
    for row in c.px:
        bits = [1 if p[3] < 128 else 0 for p in row]
        mask += bytes(sum(b << (7 - k) for k, b in enumerate(bits[i:i + 8])) for i in range(0, n, 8))
        idx = [0 if p[3] < 128 else nearest(p) for p in row]
        line = bytes((idx[i] << 4) | (idx[i + 1] if i + 1 < n else 0) for i in range(0, n, 2))
        pad = (n * 4 + 15) // 16 * 2
        pixels += line + b'\0' * (pad - len(line))
    return b'.NIC' + block(b'.IBW', n, n, mask) + block(b'.I04', n, n, pixels)


def nic2(c):
    """Two colours: a bit is white, a clear bit black."""
    n = c.size
    rows = b''
    for row in c.px:
        bits = [1 if p[3] >= 128 and sum(p[:3]) > 384 else 0 for p in row]
        rows += bytes(sum(b << (7 - k) for k, b in enumerate(bits[i:i + 8])) for i in range(0, n, 8))
    return b'.NIC' + block(b'.IBW', n, n, rows)


def array(name, data):
    body = ',\n'.join('    ' + ', '.join('0x%02x' % b for b in data[i:i + 16]) for i in range(0, len(data), 16))
    return 'const std::uint8_t k%s[] = {\n%s};\n' % (name, body)


def main():
    parts = []
    table = []
    for name, draw, size in TOOLS:
        c = Canvas(size)
        draw(c)
        parts.append(array(name, nic16(c)))
        table.append('    {k%s, sizeof k%s},' % (name, name))
    c = Canvas(40)
    draw_imager(c)
    parts.append(array('Imager', nic2(c)))
    out = os.path.join(HERE, '..', 'src', 'icon_images.cpp')
    with open(out, 'w') as f:
        f.write('// The image view\'s own icons in the single-icon form, written by\n'
                '// tools/draw_icons.py: the tool icons in the order of kToolIconImages\n'
                '// (icon_images.h) and the view\'s two-colour icon.\n'
                '#include <cstddef>\n#include <cstdint>\n\n#include "icon_images.h"\n\n'
                'namespace dv_pict_ {\n\nnamespace {\n\n')
        f.write('\n'.join(parts))
        f.write('\n}  // namespace\n\nconst TIconImage kToolIconImages[kToolIconCount] = {\n')
        f.write('\n'.join(table))
        f.write('\n};\n\nconst TIconImage kImagerImage = {kImager, sizeof kImager};\n\n}  // namespace dv_pict_\n')
    icons = os.path.join(HERE, '..', 'data', 'icons')
    os.makedirs(icons, exist_ok=True)
    for name, draw in RESOURCES:
        c = Canvas(20)
        draw(c)
        with open(os.path.join(icons, name + '.png'), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
