#!/usr/bin/env python3
"""Draws the textures of the model instruments (vi_models) as PNG files.

900 is the plain flow band of the animated pipes a running application
shows, 901 the same band with arrows, shown while the application is
edited. Rows run along the pipe (the texture's t), columns around it; the
band fills the middle half of the rows, so one repeat of the texture shows
one band moving along. 910 is the tank's steel shell with its seams and two
sight glasses, 911 its mask (the picture's alpha): white where the shell is
opaque, dark over the glasses.
Run it after changing a drawing; the PNG files are kept in the tree.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'stock_icons', os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools',
                                'draw_stock_icons.py'))
stock_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(stock_icons)

SIZE = 64
PALE = (200, 220, 255)
BAND = (30, 80, 220)
ARROW = (255, 255, 255)


def band(c):
    c.rect(0, 0, SIZE, SIZE, PALE)
    c.rect(0, SIZE // 4, SIZE, SIZE // 2, BAND)


def arrows(c):
    # Arrow heads pointing toward the rows' start (the flow's direction).
    for cx in (SIZE // 4, 3 * SIZE // 4):
        for k in range(8):
            c.rect(cx - k, SIZE // 4 + 6 + k, 2 * k + 1, 1, ARROW)
        c.rect(cx - 2, SIZE // 4 + 14, 5, 16, ARROW)


STEEL = (226, 230, 234)
BRUSHED = (212, 216, 222)
SEAM = (96, 102, 110)
GLASS = (80, 120, 140)
OPAQUE = (255, 255, 255)
CLEAR = (24, 24, 24)


def glass_columns():
    # Two sight glasses half a turn apart, at a quarter and three quarters
    # of the way round: one of them faces the viewer.
    half = 2
    return [(SIZE // 4 - half, 2 * half), (3 * SIZE // 4 - half, 2 * half)]


def shell(c):
    c.rect(0, 0, SIZE, SIZE, STEEL)
    # Brushed rows, a little darker every fourth row.
    for y in range(0, SIZE, 4):
        c.rect(0, y, SIZE, 1, BRUSHED)
    for y in (SIZE // 4, 3 * SIZE // 4):
        c.rect(0, y - 1, SIZE, 2, SEAM)
    for x, w in glass_columns():
        c.rect(x - 1, SIZE // 8 - 1, w + 2, 3 * SIZE // 4 + 2, SEAM)
        c.rect(x, SIZE // 8, w, 3 * SIZE // 4, GLASS)


def mask(c):
    c.rect(0, 0, SIZE, SIZE, OPAQUE)
    for x, w in glass_columns():
        c.rect(x, SIZE // 8, w, 3 * SIZE // 4, CLEAR)


def main():
    out = os.path.join(HERE, '..', 'textures')
    os.makedirs(out, exist_ok=True)
    for ident, parts in ((900, (band,)), (901, (band, arrows)), (910, (shell,)), (911, (mask,))):
        c = stock_icons.Canvas(SIZE)
        for p in parts:
            p(c)
        with open(os.path.join(out, 'texture%d.png' % ident), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
