#!/usr/bin/env python3
"""Draws the icons of the basic 3D instruments library (vi_solid) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources 1000 to
1023 when it is built: 1000 (20 x 20) and 1001 (40 x 40) are the library's,
then a 20 and a 40 pixel picture of each class in the order of their ids.
The canvas is the one of the small instrument libraries' drawing tool.
"""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'frame_icons', os.path.join(HERE, '..', '..', 'frame', 'tools', 'draw_icons.py'))
frame_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frame_icons)
Canvas = frame_icons.Canvas

BLACK, WHITE, FACE, DARK = frame_icons.BLACK, frame_icons.WHITE, frame_icons.FACE, frame_icons.DARK
RED, GREEN, BLUE, YELLOW, NAVY = (frame_icons.RED, frame_icons.GREEN, frame_icons.BLUE, frame_icons.YELLOW,
                                  frame_icons.NAVY)
LIGHT = (224, 224, 224)


def s(c, v):
    return v * c.width // 40


def cube(c):
    """The library: a shaded cube."""
    a, b = s(c, 8), s(c, 30)
    d = s(c, 6)
    c.rect(a, a + d, b - a, b - a, FACE)
    for k in range(d):
        c.line(a + k + 1, a + d - k - 1, b + k, a + d - k - 1, LIGHT)
        c.line(b + k, a + d - k - 1, b + k, b + d - k - 1, DARK)
    c.frame(a, a + d, b - a, b - a, BLACK)


def pointer(c):
    w = c.width
    cx, cy, r = w // 2, w * 3 // 4, w * 5 // 8
    for k in range(0, 91, 3):
        t = math.radians(45 + k)
        zone = BLUE if k > 60 else (FACE if k > 30 else RED)
        for rr in range(r * 8 // 10, r):
            c.put(cx + int(rr * math.cos(t)), cy - int(rr * math.sin(t)), zone)
    t = math.radians(100)
    c.line(cx, cy, cx + int(r * 0.9 * math.cos(t)), cy - int(r * 0.9 * math.sin(t)), RED)
    c.disc(cx, cy, max(1, w // 14), BLACK)


def segment(c):
    w = c.width
    c.rect(1, w // 4, w - 2, w // 2, BLACK)
    y0, y1 = w // 4 + 2, w * 3 // 4 - 3
    for k in range(3):
        x0 = 3 + k * (w - 4) // 3
        x1 = x0 + (w - 4) // 3 - 3
        c.line(x0, y0, x1, y0, RED)
        c.line(x0, (y0 + y1) // 2, x1, (y0 + y1) // 2, RED)
        c.line(x0, y1, x1, y1, RED)
        c.line(x1, y0, x1, y1, RED)


def text_display(c):
    w = c.width
    c.rect(1, w // 4, w - 2, w // 2, NAVY)
    for k in range(3):
        c.ring(4 + k * (w - 6) // 3 + (w - 6) // 6, w // 2, max(1, w // 10), YELLOW)


def led(c):
    w = c.width
    c.disc(w // 2, w // 2, w * 9 // 20, DARK)
    c.disc(w // 2, w // 2, w * 3 // 10, GREEN)
    c.disc(w * 2 // 5, w * 2 // 5, max(1, w // 10), WHITE)


def knob(c):
    w = c.width
    c.disc(w // 2, w // 2, w * 9 // 20, DARK)
    c.disc(w // 2, w // 2, w * 7 // 20, FACE)
    c.line(w // 2, w // 2, w // 4, w // 4, BLACK)


def button(c):
    w = c.width
    a = w // 8
    c.rect(a, a, w - 2 * a, w - 2 * a, RED)
    c.line(a, a, w - a - 1, a, WHITE)
    c.line(a, a, a, w - a - 1, WHITE)
    c.line(w - a - 1, a, w - a - 1, w - a - 1, BLACK)
    c.line(a, w - a - 1, w - a - 1, w - a - 1, BLACK)


def graph(c):
    w = c.width
    c.rect(1, 1, w - 2, w - 2, BLACK)
    pts = [(2 + k * (w - 4) // 7, w // 2 + int((w // 3) * math.sin(k))) for k in range(8)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, GREEN)


def chart(c):
    w = c.width
    c.rect(1, 1, w - 2, w - 2, BLACK)
    for k, colour in enumerate((GREEN, YELLOW, RED)):
        pts = [(2 + j * (w - 4) // 7, w // 2 + int((w // 4) * math.sin(j + 2 * k))) for j in range(8)]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            c.line(x0, y0, x1, y1, colour)


def string_display(c):
    w = c.width
    c.rect(1, w // 4, w - 2, w // 2, NAVY)
    for k in range(4):
        x = 3 + k * (w - 6) // 4
        c.rect(x, w * 3 // 8, max(1, (w - 6) // 6), w // 4, WHITE)


def text_label(c):
    w = c.width
    c.line(w // 4, w // 4, w * 3 // 4, w // 4, BLACK)
    c.line(w // 2, w // 4, w // 2, w * 3 // 4, BLACK)
    c.line(w // 4 + 1, w // 4 + 1, w * 3 // 4 + 1, w // 4 + 1, DARK)
    c.line(w // 2 + 1, w // 4 + 1, w // 2 + 1, w * 3 // 4 + 1, DARK)


def poster(c):
    w = c.width
    c.rect(2, 2, w - 4, w - 4, LIGHT)
    c.frame(2, 2, w - 4, w - 4, DARK)
    c.disc(w // 3, w // 3, max(1, w // 8), YELLOW)
    c.line(3, w * 3 // 4, w // 2, w // 2, GREEN)
    c.line(w // 2, w // 2, w - 4, w * 3 // 4, GREEN)


# The pairs by their first id: the library, then each class.
PAIRS = {
    1000: cube, 1002: button, 1004: chart, 1006: graph, 1008: knob, 1010: led, 1012: pointer,
    1014: segment, 1016: string_display, 1018: text_display, 1020: text_label, 1022: poster,
}


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for first, draw in PAIRS.items():
        for number, size in ((first, 20), (first + 1, 40)):
            c = Canvas(size, size)
            draw(c)
            with open(os.path.join(out, 'icon%d.png' % number), 'wb') as f:
                f.write(c.png())


if __name__ == '__main__':
    main()
