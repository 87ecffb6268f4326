#!/usr/bin/env python3
"""Draws the textures of the model instruments (vi_models) as PNG files.

900 is the plain flow band of the animated pipes a running application
shows, 901 the same band with arrows, shown while the application is
edited. Rows run along the pipe (the texture's t), columns around it; the
band fills the middle half of the rows, so one repeat of the texture shows
one band moving along. 910 is the tank's steel shell with its seams and two
sight glasses, 911 its mask (the picture's alpha): white where the shell is
opaque, dark over the glasses. The library models' pictures: 902 the
pump's spindle (stripes that show it turning), 903 the gauge's dial in
the polar layout of its disc (columns round it, the upper rows from the
rim inwards), 920 and 922 the tree's leaves and branches with their masks
921 and 923, 924 its bark.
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


def spindle(c):
    c.rect(0, 0, SIZE, SIZE, (235, 235, 230))
    for k in range(4):
        c.rect(k * SIZE // 4, 0, SIZE // 8, SIZE, (40, 40, 48))


DIAL = (250, 250, 244)
INK = (20, 20, 24)
ZONE = (210, 40, 40)


def dial(c):
    # Columns u = angle / 360 round the disc (0 at the bottom, clockwise
    # seen from the front is decreasing u), rows from the centre at the top
    # (v = 1) to the rim a third of the way down (v = 2/3).
    c.rect(0, 0, SIZE, SIZE, DIAL)
    rim = SIZE // 3
    start, end = SIZE // 8, SIZE - SIZE // 8
    for k in range(11):
        x = start + (end - start) * k // 10
        c.rect(x - 1, rim - 7, 2, 7, INK)
    for k in range(50):
        x = start + (end - start) * k // 50
        c.rect(x, rim - 3, 1, 3, INK)
    # The last fifth of the scale in red.
    c.rect(start + (end - start) * 4 // 5, rim - 10, (end - start) // 5 + 1, 2, ZONE)


def leaves(c):
    import random
    rnd = random.Random(920)
    c.rect(0, 0, SIZE, SIZE, (50, 110, 40))
    for _ in range(260):
        x, y = rnd.randrange(SIZE), rnd.randrange(SIZE)
        g = rnd.randrange(90, 190)
        c.disc(x, y, rnd.choice((1.5, 2.0, 2.5)), (g // 3, g, g // 4))


def leaves_mask(c):
    import random
    rnd = random.Random(921)
    c.rect(0, 0, SIZE, SIZE, OPAQUE)
    for _ in range(40):
        c.disc(rnd.randrange(SIZE), rnd.randrange(SIZE), rnd.choice((1.5, 2.0, 3.0)), CLEAR)


def bark(c):
    c.rect(0, 0, SIZE, SIZE, (110, 78, 50))
    for x in range(0, SIZE, 6):
        c.rect(x, 0, 2, SIZE, (72, 50, 32))
    for y in range(3, SIZE, 11):
        c.rect(0, y, SIZE, 1, (135, 100, 66))


def bark_mask(c):
    c.rect(0, 0, SIZE, SIZE, OPAQUE)
    for x in range(3, SIZE, 16):
        c.rect(x, 0, 1, SIZE, CLEAR)


def main():
    out = os.path.join(HERE, '..', 'textures')
    os.makedirs(out, exist_ok=True)
    for ident, parts in ((900, (band,)), (901, (band, arrows)), (910, (shell,)), (911, (mask,)),
                         (902, (spindle,)), (903, (dial,)), (920, (leaves,)), (921, (leaves_mask,)),
                         (922, (bark,)), (923, (bark_mask,)), (924, (bark,))):
        c = stock_icons.Canvas(SIZE)
        for p in parts:
            p(c)
        with open(os.path.join(out, 'texture%d.png' % ident), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
