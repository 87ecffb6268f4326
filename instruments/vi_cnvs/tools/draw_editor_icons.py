#!/usr/bin/env python3
"""Draws the drawing editor's pictures as PNG files in instruments/vi_cnvs/icons.

The three 16 x 16 cursors of the editor (cross-hair 680, magnifier 681,
pipette 682), the two blinking point-marker icons (670, 671) and the module
icons of the drawing library's windows (803, 806 to 810). Run it after
changing a drawing; the PNG files are kept in the tree and embedded as icon
resources of the plug-in. Plain Python, through the framework's canvas.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools'))
import draw_stock_icons as stock  # noqa: E402

BLACK, WHITE, GREY, LIGHT = stock.BLACK, stock.WHITE, stock.GREY, stock.LIGHT
RED, BLUE, GREEN, YELLOW = stock.RED, stock.BLUE, stock.GREEN, stock.YELLOW


def cross(c):
    # A thin cross-hair with a white rim, its hot spot at the centre.
    for d in (-1, 1):
        c.line(8 + d, 1, 8 + d, 15, WHITE)
        c.line(1, 8 + d, 15, 8 + d, WHITE)
    c.line(8, 1, 8, 15, BLACK)
    c.line(1, 8, 15, 8, BLACK)
    c.put(8, 8, WHITE)


def magnifier(c):
    c.disc(6.5, 6.5, 5.5, WHITE)
    c.ring(6.5, 6.5, 5.5, BLACK, 1.2)
    c.line(6, 4, 6, 9, BLACK)
    c.line(4, 6, 9, 6, BLACK)
    for i in range(4):
        c.line(10 + i, 11 + i, 11 + i, 11 + i, BLACK)
        c.line(11 + i, 10 + i, 11 + i, 11 + i, BLACK)


def pipette(c):
    c.line(1, 14, 9, 6, BLACK)
    c.line(2, 14, 10, 6, BLACK)
    c.line(1, 13, 9, 5, WHITE)
    c.rect(9, 3, 4, 4, BLACK)
    c.disc(12.5, 3.5, 2.5, BLACK)


def marker(on):
    def draw(c):
        ink = RED if on else WHITE
        c.ring(8, 8, 7, BLACK, 1.0)
        c.ring(8, 8, 6, ink, 2.0)
        c.rect(7, 7, 2, 2, BLACK)
    return draw


def library(c):
    for i, colour in enumerate((BLUE, GREEN, RED)):
        c.rect(2 + 4 * i, 3, 3, 11, colour)
        c.frame(2 + 4 * i, 3, 3, 11, BLACK)
    c.line(1, 14, 14, 14, BLACK)


def item(c):
    stock.page(c)
    c.rect(5, 4, 4, 3, BLUE)
    c.disc(9.5, 10.5, 2.5, RED)


def folder(c):
    stock.folder(c)


def add(c):
    item(c)
    c.rect(9, 9, 6, 2, GREEN)
    c.rect(11, 7, 2, 6, GREEN)


def remove(c):
    item(c)
    c.rect(9, 9, 6, 2, RED)


def drawing(c):
    c.rect(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, BLACK)
    c.rect(3, 3, 5, 5, YELLOW)
    c.frame(3, 3, 5, 5, BLACK)
    c.disc(10.5, 10.5, 3, BLUE)


PICTURES = [
    ('cursor_cross', cross),
    ('cursor_magnifier', magnifier),
    ('cursor_pipette', pipette),
    ('marker_on', marker(True)),
    ('marker_off', marker(False)),
    ('library_library', library),
    ('library_item', item),
    ('library_folder', folder),
    ('library_add', add),
    ('library_remove', remove),
    ('library_drawing', drawing),
]


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES:
        c = stock.Canvas(16)
        draw(c)
        with open(os.path.join(out, name + '.png'), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
