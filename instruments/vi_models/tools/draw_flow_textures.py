#!/usr/bin/env python3
"""Draws the flow textures of the animated pipes (vi_models) as PNG files.

900 is the plain flow band a running application shows, 901 the same band
with arrows, shown while the application is edited. Rows run along the
pipe (the texture's t), columns around it; the band fills the middle half
of the rows, so one repeat of the texture shows one band moving along.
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


def main():
    out = os.path.join(HERE, '..', 'textures')
    os.makedirs(out, exist_ok=True)
    for ident, parts in ((900, (band,)), (901, (band, arrows))):
        c = stock_icons.Canvas(SIZE)
        for p in parts:
            p(c)
        with open(os.path.join(out, 'texture%d.png' % ident), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
