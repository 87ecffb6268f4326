#!/usr/bin/env python3
"""Draws the host programs' icons as PNG files (hosts/icons/NNN.png).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources of qk5 and qk5run (host_icons.cmake lists them), where
the core and the environment look them up by number in the program: 100 the
system's own icon, 101 panels, 102 drivers, 103 and 108 the message log
(black and red), 104 the instrument palette, 105 the instrument inspector,
106 redirection files, 107 the login, 110 the wizards. The kernel's status
window icon (109) is the core's busy picture, listed there too. Every icon
is 32 x 32 pixels; the core makes the 16-pixel forms from them. The canvas
comes from the framework's stock icon drawing tool.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
WHITE = (255, 255, 255)
FACE = (192, 192, 192)
SHADE = (128, 128, 128)
BLUE = (0, 64, 200)
NAVY = (0, 0, 128)
RED = (200, 0, 0)
GREEN = (0, 150, 0)
YELLOW = (250, 210, 40)
BROWN = (140, 80, 20)
PAPER = (250, 250, 235)


def dial(c, cx, cy, r, face, ink, angle):
    c.disc(cx, cy, r, face)
    c.ring(cx, cy, r, ink)
    for k in range(7):
        a = math.pi * (1.0 + k / 6.0)
        c.put(int(round(cx + (r - 2) * math.cos(a))), int(round(cy + (r - 2) * math.sin(a))), ink)
    c.line(int(cx), int(cy), int(round(cx + (r - 3) * math.cos(angle))), int(round(cy + (r - 3) * math.sin(angle))), RED)
    c.disc(cx, cy, 1.5, ink)


def system(c):
    c.rect(2, 2, 28, 28, BLUE)
    c.frame(2, 2, 28, 28, NAVY)
    dial(c, 15.5, 18.5, 10, WHITE, INK, -math.pi / 4)


def panel(c):
    c.rect(2, 4, 28, 24, FACE)
    c.frame(2, 4, 28, 24, INK)
    c.line(3, 27, 29, 27, SHADE)
    dial(c, 10.5, 13.5, 5.5, WHITE, INK, -math.pi / 3)
    c.rect(19, 8, 7, 16, WHITE)
    c.frame(19, 8, 7, 16, INK)
    c.rect(20, 15, 5, 8, GREEN)
    c.disc(10.5, 23, 2.5, RED)


def driver(c):
    c.rect(8, 6, 16, 20, INK)
    for y in range(8, 26, 4):
        c.rect(4, y, 4, 2, SHADE)
        c.rect(24, y, 4, 2, SHADE)
    c.rect(11, 10, 10, 4, GREEN)
    c.disc(16, 20, 2.5, YELLOW)


def log(c, ink):
    c.rect(6, 2, 20, 28, PAPER)
    c.frame(6, 2, 20, 28, INK)
    for y in range(7, 27, 4):
        c.line(9, y, 22 if y % 8 else 18, y, ink)


def palette(c):
    c.rect(2, 2, 28, 28, FACE)
    c.frame(2, 2, 28, 28, INK)
    colours = (RED, GREEN, BLUE, YELLOW, WHITE, BROWN, NAVY, SHADE, INK)
    for k, colour in enumerate(colours):
        x, y = 5 + (k % 3) * 8, 5 + (k // 3) * 8
        c.rect(x, y, 6, 6, colour)
        c.frame(x, y, 6, 6, INK)


def inspector(c):
    c.rect(2, 2, 22, 26, WHITE)
    c.frame(2, 2, 22, 26, INK)
    for y in range(6, 26, 4):
        c.line(4, y, 10, y, BLUE)
        c.line(12, y, 21, y, INK)
    c.ring(21.5, 20.5, 5.5, INK, 2.0)
    c.line(25, 24, 30, 29, INK)
    c.line(25, 25, 29, 29, INK)


def redirection(c):
    c.rect(3, 3, 14, 18, PAPER)
    c.frame(3, 3, 14, 18, INK)
    c.rect(15, 11, 14, 18, PAPER)
    c.frame(15, 11, 14, 18, INK)
    c.line(8, 24, 12, 24, RED)
    c.line(8, 24, 8, 14, RED)
    c.line(9, 24, 9, 14, RED)
    c.line(12, 22, 14, 24, RED)
    c.line(12, 26, 14, 24, RED)
    c.line(11, 24, 14, 24, RED)


def login(c):
    c.ring(10.5, 15.5, 6.5, BROWN, 2.5)
    c.rect(16, 14, 14, 3, BROWN)
    c.rect(24, 17, 2, 5, BROWN)
    c.rect(28, 17, 2, 4, BROWN)
    c.disc(10.5, 15.5, 2, YELLOW)


def wizard(c):
    for k in range(18):
        c.put(6 + k, 27 - k, INK)
        c.put(7 + k, 27 - k, INK)
    c.rect(4, 26, 4, 3, WHITE)
    cx, cy = 24, 8
    for k in range(10):
        a = k * math.pi / 5
        r = 6.5 if k % 2 == 0 else 2.5
        c.line(cx, cy, int(round(cx + r * math.cos(a))), int(round(cy + r * math.sin(a))), YELLOW)
    c.disc(cx, cy, 2, YELLOW)


ICONS = (
    (100, system), (101, panel), (102, driver), (103, lambda c: log(c, INK)), (104, palette),
    (105, inspector), (106, redirection), (107, login), (108, lambda c: log(c, RED)), (110, wizard),
)


def main():
    out = os.path.dirname(os.path.abspath(__file__))
    for number, draw in ICONS:
        c = Canvas(32)
        draw(c)
        with open(os.path.join(out, '%d.png' % number), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
