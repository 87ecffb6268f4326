#!/usr/bin/env python3
"""Draws the icons of the archiving instruments library (vi_store) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's icons/ folder, and become the library's icon resources 1000 to
1032 when it is built. 1000 to 1011 are the library's and its classes'
pictures (40 x 40 on the even numbers, 20 x 20 on the odd ones); 1012 to
1032 are the pictures the instruments paint and put on their tool buttons
(20 x 20, but 1018 and 1019 40 x 20, 1020 15 x 15, 1029 and 1030 16 x 16).
The canvas is the one of the small instrument libraries' drawing tool.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'frame_icons', os.path.join(HERE, '..', '..', 'frame', 'tools', 'draw_icons.py'))
frame_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frame_icons)
Canvas = frame_icons.Canvas

BLACK, WHITE, FACE, DARK = frame_icons.BLACK, frame_icons.WHITE, frame_icons.FACE, frame_icons.DARK
RED, GREEN, BLUE, YELLOW, NAVY = frame_icons.RED, frame_icons.GREEN, frame_icons.BLUE, frame_icons.YELLOW, frame_icons.NAVY
GOLD = (255, 204, 0)


def s(c, v):
    """A coordinate of a 40-pixel drawing on the canvas's width."""
    return v * c.width // 40


def t(c, v):
    return v * c.height // 40


# --- The library and its classes -------------------------------------------------------

def drum(c, x, y, w, h, colour):
    """A database drum: a body with two rims."""
    c.rect(x, y, w, h, colour)
    c.frame(x, y, w, h, BLACK)
    for k in (1, 2):
        c.line(x, y + k * h // 3, x + w - 1, y + k * h // 3, DARK)


def library(c):
    drum(c, s(c, 6), t(c, 4), s(c, 20), t(c, 30), FACE)
    drum(c, s(c, 16), t(c, 10), s(c, 20), t(c, 26), GOLD)


def alarm(c):
    c.disc(s(c, 20), t(c, 18), s(c, 11), YELLOW)
    c.ring(s(c, 20), t(c, 18), s(c, 11), BLACK)
    c.rect(s(c, 8), t(c, 20), s(c, 24), t(c, 10), YELLOW)
    c.frame(s(c, 6), t(c, 28), s(c, 28), t(c, 4), BLACK)
    c.disc(s(c, 20), t(c, 34), s(c, 3), RED)


def archiver(c):
    drum(c, s(c, 8), t(c, 6), s(c, 24), t(c, 30), FACE)
    c.line(s(c, 2), t(c, 20), s(c, 14), t(c, 20), RED)
    c.line(s(c, 10), t(c, 16), s(c, 14), t(c, 20), RED)
    c.line(s(c, 10), t(c, 24), s(c, 14), t(c, 20), RED)


def recipe(c):
    c.rect(s(c, 6), t(c, 2), s(c, 28), t(c, 36), WHITE)
    c.frame(s(c, 6), t(c, 2), s(c, 28), t(c, 36), BLACK)
    for y in (10, 18, 26):
        c.rect(s(c, 10), t(c, y), s(c, 4), max(1, t(c, 4)), GREEN)
        c.line(s(c, 16), t(c, y + 2), s(c, 30), t(c, y + 2), NAVY)


def journal(c):
    c.rect(s(c, 4), t(c, 4), s(c, 32), t(c, 32), NAVY)
    c.rect(s(c, 8), t(c, 6), s(c, 26), t(c, 28), WHITE)
    c.frame(s(c, 4), t(c, 4), s(c, 32), t(c, 32), BLACK)
    for y in (12, 18, 24, 30):
        c.line(s(c, 12), t(c, y), s(c, 30), t(c, y), DARK)


def backup(c):
    c.rect(s(c, 4), t(c, 4), s(c, 32), t(c, 32), BLUE)
    c.frame(s(c, 4), t(c, 4), s(c, 32), t(c, 32), BLACK)
    c.rect(s(c, 10), t(c, 4), s(c, 20), t(c, 12), WHITE)
    c.rect(s(c, 10), t(c, 24), s(c, 20), t(c, 12), FACE)
    c.rect(s(c, 22), t(c, 6), s(c, 4), t(c, 8), BLACK)


# --- The instruments' drawings ----------------------------------------------------------

def lamp(fill, confirmed):
    def draw(c):
        c.disc(10, 10, 7, fill)
        c.ring(10, 10, 7, BLACK)
        if confirmed:
            c.line(6, 10, 9, 13, BLACK)
            c.line(9, 13, 15, 6, BLACK)
    return draw


def alarm_list(c):
    c.rect(2, 2, 16, 16, WHITE)
    c.frame(2, 2, 16, 16, BLACK)
    for y, colour in ((6, RED), (10, YELLOW), (14, GREEN)):
        c.line(4, y, 15, y, colour)


def arrow(right):
    def draw(c):
        w, h = c.width, c.height
        y = h // 2
        x0, x1 = (6, w - 7) if right else (w - 7, 6)
        c.line(x0, y, x1, y, BLACK)
        step = -1 if right else 1
        for d in range(1, 6):
            c.line(x1 + step * d, y - d, x1 + step * d, y + d, BLACK)
    return draw


def check(c):
    c.line(2, 7, 6, 11, GREEN)
    c.line(6, 11, 12, 3, GREEN)
    c.line(2, 8, 6, 12, GREEN)
    c.line(6, 12, 12, 4, GREEN)


def window(shown):
    def draw(c):
        c.rect(2, 3, 16, 14, WHITE)
        c.frame(2, 3, 16, 14, BLACK)
        c.rect(2, 3, 16, 3, NAVY)
        if not shown:
            c.line(4, 8, 15, 15, RED)
            c.line(15, 8, 4, 15, RED)
    return draw


def step(up):
    def draw(c):
        w = c.width
        for d in range(0, 6):
            y = 5 + d if up else 10 - d
            c.line(w // 2 - d, y, w // 2 + d, y, BLACK)
    return draw


def record(op):
    def draw(c):
        c.rect(2, 4, 16, 12, WHITE)
        c.frame(2, 4, 16, 12, BLACK)
        c.line(4, 8, 15, 8, DARK)
        c.line(4, 12, 15, 12, DARK)
        if op == 'append':
            c.line(13, 14, 13, 19, GREEN)
            c.line(11, 17, 15, 17, GREEN)
        else:
            c.line(2, 10, 17, 10, GREEN)
    return draw


def transfer(to_process):
    def draw(c):
        drum(c, 1, 4, 7, 12, FACE)
        c.rect(13, 6, 6, 8, GOLD)
        c.frame(13, 6, 6, 8, BLACK)
        y = 10
        x0, x1 = (8, 12) if to_process else (12, 8)
        c.line(x0, y, x1, y, RED)
        step_ = -1 if to_process else 1
        for d in (1, 2):
            c.line(x1 + step_ * d, y - d, x1 + step_ * d, y + d, RED)
    return draw


def sheet(c):
    c.rect(3, 2, 14, 16, WHITE)
    c.frame(3, 2, 14, 16, BLACK)
    for x in (8, 12):
        c.line(x, 2, x, 17, DARK)
    for y in (6, 10, 14):
        c.line(3, y, 16, y, DARK)


def bell(c):
    alarm(c)


# number: (width, height, drawing)
ICONS = {
    1000: (40, 40, library), 1001: (20, 20, library),
    1002: (40, 40, alarm), 1003: (20, 20, alarm),
    1004: (40, 40, archiver), 1005: (20, 20, archiver),
    1006: (40, 40, recipe), 1007: (20, 20, recipe),
    1008: (40, 40, journal), 1009: (20, 20, journal),
    1010: (40, 40, backup), 1011: (20, 20, backup),
    1012: (20, 20, alarm_list),
    1013: (20, 20, lamp(DARK, False)), 1014: (20, 20, lamp(DARK, True)),
    1015: (20, 20, lamp(RED, False)), 1016: (20, 20, lamp(RED, True)),
    1017: (20, 20, bell),
    1018: (40, 20, arrow(True)), 1019: (40, 20, arrow(False)),
    1020: (15, 15, check),
    1021: (20, 20, window(True)), 1022: (20, 20, window(False)),
    1023: (20, 20, arrow(False)), 1024: (20, 20, arrow(True)),
    1025: (20, 20, record('append')), 1026: (20, 20, record('insert')),
    1027: (20, 20, sheet), 1028: (20, 20, journal),
    1029: (16, 16, step(True)), 1030: (16, 16, step(False)),
    1031: (20, 20, transfer(True)), 1032: (20, 20, transfer(False)),
}


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for number, (w, h, draw) in ICONS.items():
        c = Canvas(w, h)
        draw(c)
        with open(os.path.join(out, 'icon%d.png' % number), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
