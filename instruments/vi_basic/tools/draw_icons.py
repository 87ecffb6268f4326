#!/usr/bin/env python3
"""Draws the icons of the basic instruments as PNG files (vi_basic_/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 1000 to 1042 of the vi_basic library when it is
built (the ids are in vi_basic_/include/vi_basic_/icons.h). The class
icons come in two sizes, 20 and 40 pixels; the others are 40 pixels.
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
FACE = (191, 191, 191)
LIGHT = (255, 255, 255)
DARK = (127, 127, 127)
GREEN = (0, 160, 0)
RED = (200, 0, 0)
BLUE = (0, 64, 160)
YELLOW = (240, 220, 0)
SCREEN = (0, 0, 0)


def panel(c):
    """A raised face over the whole icon."""
    n = c.size
    c.rect(0, 0, n, n, FACE)
    c.line(0, 0, n - 1, 0, LIGHT)
    c.line(0, 0, 0, n - 1, LIGHT)
    c.line(n - 1, 0, n - 1, n - 1, DARK)
    c.line(0, n - 1, n - 1, n - 1, DARK)


def s(c, v):
    """A coordinate of the 40-pixel drawing scaled to the canvas."""
    return v * c.size // 40


def pointer(c):
    panel(c)
    c.ring(s(c, 20), s(c, 24), s(c, 15), INK, 1.2)
    c.rect(0, s(c, 25), c.size, c.size - s(c, 25) - 1, FACE)
    c.line(s(c, 20), s(c, 24), s(c, 30), s(c, 12), RED)


def digital(c):
    panel(c)
    c.rect(s(c, 4), s(c, 12), s(c, 32), s(c, 16), SCREEN)
    for x in (6, 16, 26):
        c.frame(s(c, x), s(c, 14), s(c, 8), s(c, 12), GREEN)


def bar(c, vertical):
    panel(c)
    if vertical:
        c.frame(s(c, 14), s(c, 4), s(c, 12), s(c, 32), INK)
        c.rect(s(c, 15), s(c, 16), s(c, 10), s(c, 19), GREEN)
    else:
        c.frame(s(c, 4), s(c, 14), s(c, 32), s(c, 12), INK)
        c.rect(s(c, 5), s(c, 15), s(c, 20), s(c, 10), GREEN)


def graph(c, lines, sweep=False):
    panel(c)
    c.rect(s(c, 3), s(c, 6), s(c, 34), s(c, 28), SCREEN)
    pts = [(3, 28), (10, 18), (16, 24), (23, 12), (30, 20), (36, 10)]
    colours = [GREEN, YELLOW, RED][:lines]
    for k, col in enumerate(colours):
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            c.line(s(c, x0), s(c, y0 + 3 * k), s(c, x1), s(c, y1 + 3 * k), col)
    if sweep:
        c.line(s(c, 20), s(c, 6), s(c, 20), s(c, 33), SCREEN)


def text_display(c):
    panel(c)
    c.rect(s(c, 4), s(c, 12), s(c, 32), s(c, 16), LIGHT)
    for x in (7, 13, 19, 25):
        c.line(s(c, x), s(c, 15), s(c, x), s(c, 24), INK)
        c.line(s(c, x), s(c, 15), s(c, x + 3), s(c, 15), INK)


def bulb(c, on):
    panel(c)
    c.disc(s(c, 20), s(c, 18), s(c, 11), YELLOW if on else DARK)
    c.ring(s(c, 20), s(c, 18), s(c, 11), INK)
    c.rect(s(c, 16), s(c, 29), s(c, 9), s(c, 6), DARK)


def knob(c, turn=False):
    panel(c)
    c.disc(s(c, 20), s(c, 20), s(c, 14), DARK)
    c.disc(s(c, 20), s(c, 20), s(c, 12), FACE)
    c.line(s(c, 20), s(c, 20), s(c, 11 if turn else 28), s(c, 11), INK)


def slider(c, vertical):
    panel(c)
    if vertical:
        c.line(s(c, 20), s(c, 4), s(c, 20), s(c, 35), INK)
        c.rect(s(c, 13), s(c, 17), s(c, 14), s(c, 6), BLUE)
    else:
        c.line(s(c, 4), s(c, 20), s(c, 35), s(c, 20), INK)
        c.rect(s(c, 17), s(c, 13), s(c, 6), s(c, 14), BLUE)


def count_box(c):
    panel(c)
    c.rect(s(c, 4), s(c, 13), s(c, 24), s(c, 14), LIGHT)
    c.frame(s(c, 4), s(c, 13), s(c, 24), s(c, 14), INK)
    c.glyph(['..#..', '.###.', '#####'], s(c, 30), s(c, 13), INK)
    c.glyph(['#####', '.###.', '..#..'], s(c, 30), s(c, 22), INK)


def switch(c, on):
    panel(c)
    c.rect(s(c, 14), s(c, 6), s(c, 12), s(c, 28), DARK)
    c.rect(s(c, 15), s(c, 7) if on else s(c, 20), s(c, 10), s(c, 13), GREEN if on else RED)


def change(c, colour):
    panel(c)
    c.frame(s(c, 5), s(c, 5), s(c, 30), s(c, 30), INK)
    c.glyph(['#....', '##...', '###..', '####.', '#####', '..#..', '...#.'], s(c, 16), s(c, 14), colour)


def multi(c, kind):
    panel(c)
    for i in range(3):
        y = s(c, 8 + 10 * i)
        if kind == 'radio':
            c.ring(s(c, 9), y + s(c, 3), max(1, s(c, 3)), INK)
            if i == 1:
                c.disc(s(c, 9), y + s(c, 3), max(1, s(c, 1)), INK)
        elif kind == 'check':
            c.frame(s(c, 6), y, s(c, 7), s(c, 7), INK)
            if i == 1:
                c.line(s(c, 7), y + s(c, 3), s(c, 11), y + s(c, 5), INK)
        elif kind == 'cbox':
            c.frame(s(c, 5), y, s(c, 30), s(c, 7), INK)
        else:
            c.rect(s(c, 5), y, s(c, 8), s(c, 7), BLUE if i == 1 else DARK)
        c.line(s(c, 16), y + s(c, 3), s(c, 33), y + s(c, 3), INK)


def label(c, lines):
    panel(c)
    for i in range(lines):
        y = s(c, 10 + 8 * i)
        c.line(s(c, 6), y, s(c, 34 - 6 * i), y, INK)


def tabs(c):
    panel(c)
    c.frame(s(c, 4), s(c, 12), s(c, 32), s(c, 24), INK)
    for x in (4, 15):
        c.frame(s(c, x), s(c, 5), s(c, 11), s(c, 8), INK)


def group(c):
    panel(c)
    c.ring(s(c, 13), s(c, 15), s(c, 8), INK)
    c.rect(s(c, 22), s(c, 8), s(c, 14), s(c, 10), SCREEN)
    c.rect(s(c, 6), s(c, 26), s(c, 12), s(c, 8), GREEN)
    c.frame(s(c, 24), s(c, 24), s(c, 10), s(c, 10), INK)


# id: (file, drawing, sizes). A class icon is drawn at 20 and 40 pixels.
CLASS_ICONS = [
    (1002, 1003, 'indicator', lambda c: bulb(c, True)),
    (1004, 1005, 'meter', pointer),
    (1006, 1007, 'chart', lambda c: graph(c, 3)),
    (1008, 1009, 'control', knob),
    (1010, 1011, 'switch', lambda c: switch(c, False)),
    (1012, 1013, 'multi_switch', lambda c: multi(c, 'radio')),
    (1014, 1015, 'label', lambda c: label(c, 1)),
    (1016, 1017, 'multi_label', lambda c: label(c, 3)),
    (1018, 1019, 'switch_label', lambda c: (label(c, 2), c.frame(2, 2, c.size - 4, c.size - 4, INK))),
    (1020, 1021, 'tab_switch', tabs),
]
OTHER_ICONS = [
    (1000, 'big_turn', lambda c: knob(c, True)),
    (1001, 'group', group),
    (1022, 'pointer', pointer),
    (1023, 'digital', digital),
    (1024, 'vbar', lambda c: bar(c, True)),
    (1025, 'hbar', lambda c: bar(c, False)),
    (1026, 'flow_graph', lambda c: graph(c, 1)),
    (1027, 'sweep_graph', lambda c: graph(c, 1, True)),
    (1028, 'text_display', text_display),
    (1029, 'bulb_on', lambda c: bulb(c, True)),
    (1030, 'bulb_off', lambda c: bulb(c, False)),
    (1031, 'control_change', lambda c: change(c, BLUE)),
    (1032, 'switch_change', lambda c: change(c, GREEN)),
    (1033, 'knob', knob),
    (1034, 'turn', lambda c: knob(c, True)),
    (1035, 'hslider', lambda c: slider(c, False)),
    (1036, 'vslider', lambda c: slider(c, True)),
    (1037, 'count_box', count_box),
    (1038, 'switch_on', lambda c: switch(c, True)),
    (1039, 'mswitch_slider', lambda c: multi(c, 'slider')),
    (1040, 'mswitch_cbox', lambda c: multi(c, 'cbox')),
    (1041, 'mswitch_check', lambda c: multi(c, 'check')),
    (1042, 'mswitch_radio', lambda c: multi(c, 'radio')),
]


def icons():
    """Every icon as (id, file name, size, drawing)."""
    for small, big, name, draw in CLASS_ICONS:
        yield small, name + '20.png', 20, draw
        yield big, name + '40.png', 40, draw
    for ident, name, draw in OTHER_ICONS:
        yield ident, name + '.png', 40, draw


def main():
    out = os.path.join(os.path.dirname(__file__), '..', 'vi_basic_', 'icons')
    os.makedirs(out, exist_ok=True)
    if len(sys.argv) > 1 and sys.argv[1] == '--cmake':
        # The pairs for qk_embed_icons, sorted by id.
        for ident, name, _, _ in sorted(icons()):
            print(f'  {ident} vi_basic_/icons/{name}')
        return
    for _, name, size, draw in icons():
        c = Canvas(size)
        draw(c)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
