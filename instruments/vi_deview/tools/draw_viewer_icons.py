#!/usr/bin/env python3
"""Draws the icons of the data viewer plug-in (vi_deview) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in
vi_deview_/icons/, and become the plug-in's icon resources when it is
built: 1000 the class picture (40 x 40), 1001 the small one (20 x 20),
1002 to 1030, 1032 to 1059 and 1099 the pictures of the tool bars and
menus (20 x 20). --cmake prints the list for CMakeLists.txt.
The canvas is the one of the small instrument libraries' drawing tool.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'frame_icons', os.path.join(HERE, '..', '..', 'frame', 'tools', 'draw_icons.py'))
frame_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frame_icons)
Canvas = frame_icons.Canvas
BLACK, WHITE, DARK, RED, GREEN, BLUE, NAVY = (frame_icons.BLACK, frame_icons.WHITE, frame_icons.DARK,
                                              frame_icons.RED, frame_icons.GREEN, frame_icons.BLUE,
                                              frame_icons.NAVY)
OUT = os.path.join(HERE, '..', 'vi_deview_', 'icons')
TOOL_IDS = list(range(1002, 1031)) + list(range(1032, 1060)) + [1099]


def chart(c):
    """A framed plot with a grid and two curves."""
    w, h = c.width, c.height
    c.rect(0, 0, w, h, WHITE)
    c.frame(0, 0, w, h, BLACK)
    for i in range(1, 4):
        c.line(i * w // 4, 1, i * w // 4, h - 2, DARK)
    c.line(1, h * 3 // 4, w // 3, h // 3, BLUE)
    c.line(w // 3, h // 3, w * 2 // 3, h // 2, BLUE)
    c.line(w * 2 // 3, h // 2, w - 2, h // 5, BLUE)
    c.line(1, h - 3, w // 2, h * 2 // 3, RED)
    c.line(w // 2, h * 2 // 3, w - 2, h * 3 // 4, RED)


def tool(c, number):
    """A tool picture: a small plot whose marks tell the numbers apart."""
    c.frame(1, 1, 18, 18, NAVY)
    n = number - 1000
    for bit in range(7):
        if n >> bit & 1:
            c.rect(3 + bit * 2, 14, 2, 3, GREEN)
    c.line(3, 11, 8, 5 + n % 5, BLUE)
    c.line(8, 5 + n % 5, 16, 4 + n % 7, BLUE)


def drawings():
    big = Canvas(40, 40)
    chart(big)
    small = Canvas(20, 20)
    chart(small)
    yield 1000, big
    yield 1001, small
    for number in TOOL_IDS:
        c = Canvas(20, 20)
        tool(c, number)
        yield number, c


def main():
    if '--cmake' in sys.argv:
        for number, _ in drawings():
            print(f'  {number} vi_deview_/icons/icon{number}.png')
        return
    os.makedirs(OUT, exist_ok=True)
    for number, c in drawings():
        with open(os.path.join(OUT, f'icon{number}.png'), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
