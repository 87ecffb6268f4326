#!/usr/bin/env python3
"""Draws the class pictures of the 3D data viewer plug-in (vi_deview3d).

Run it after changing the drawing; the PNG files are kept in the tree, in
vi_deview_/icons/, and become the plug-in's icon resources when it is
built: 1000 the class picture (40 x 40) and 1001 the small one (20 x 20),
a box in perspective with three rows of bars. The tool pictures are those
of the data viewer (instruments/vi_deview/vi_deview_/icons).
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
BLACK, WHITE, DARK, RED, GREEN, BLUE = (frame_icons.BLACK, frame_icons.WHITE, frame_icons.DARK,
                                        frame_icons.RED, frame_icons.GREEN, frame_icons.BLUE)
OUT = os.path.join(HERE, '..', 'vi_deview_', 'icons')


def box_chart(c):
    """The back and bottom walls of a box and three rows of bars."""
    w, h = c.width, c.height
    d = w // 5  # the depth offset
    c.rect(0, 0, w, h, WHITE)
    # back wall and floor edges
    c.frame(d, 0, w - d, h - d, DARK)
    c.line(0, h - 1, d, h - d - 1, DARK)
    c.line(0, h - 1, w - d - 1, h - 1, DARK)
    c.line(w - d - 1, h - 1, w - 1, h - d - 1, DARK)
    bar = max(1, w // 10)
    for row, ink in enumerate((BLUE, GREEN, RED)):
        base_x = 2 + row * d // 3
        base_y = h - 2 - (2 - row) * d // 3
        for k, height in enumerate((3, 5, 4, 6)):
            top = base_y - height * h // 10
            c.rect(base_x + k * (bar + bar // 2 + 1) + (2 - row) * 0, top, bar, base_y - top, ink)


def drawings():
    for number, size in ((1000, 40), (1001, 20)):
        c = Canvas(size, size)
        box_chart(c)
        yield number, c


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, c in drawings():
        with open(os.path.join(OUT, f'icon{number}.png'), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
