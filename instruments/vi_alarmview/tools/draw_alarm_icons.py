#!/usr/bin/env python3
"""Draws the icons of the alarm viewer plug-in (vi_alarmview) as PNG files.

Run it after changing a drawing; the PNG files are kept in the tree, in
vi_alrm_/icons/, and become the plug-in's icon resources when it is
built: 1000 the class picture (40 x 40), 1001 the small one (20 x 20),
1055 to 1068, 1077 and 1078 the tool bar's pictures, 1069 to 1076 the
alarm table's row pictures (12 x 14), 1079 to 1084 the column editor's
buttons and 1099 (20 x 20). --cmake prints the list for CMakeLists.txt.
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
BLACK, WHITE, DARK, RED, GREEN, BLUE, NAVY, YELLOW = (
    frame_icons.BLACK, frame_icons.WHITE, frame_icons.DARK, frame_icons.RED, frame_icons.GREEN,
    frame_icons.BLUE, frame_icons.NAVY, frame_icons.YELLOW)
MAGENTA = (255, 0, 255)
OUT = os.path.join(HERE, '..', 'vi_alrm_', 'icons')
ROW_IDS = list(range(1069, 1077))
TOOL_IDS = [n for n in list(range(1055, 1085)) + [1099] if n not in ROW_IDS]


def table(c):
    """A framed table whose rows are alarms: a red, a black and a blue one."""
    w, h = c.width, c.height
    c.rect(0, 0, w, h, WHITE)
    c.frame(0, 0, w, h, BLACK)
    rows = 4
    for i in range(1, rows):
        c.line(1, i * h // rows, w - 2, i * h // rows, DARK)
    c.line(w // 3, 1, w // 3, h - 2, DARK)
    for i, ink in enumerate((RED, BLACK, BLUE)):
        y = (i + 1) * h // rows + 2
        c.rect(w // 3 + 2, y, w * 2 // 3 - 4, max(1, h // rows - 4), ink)


def bell(c, ink):
    """The bell of an alarm."""
    c.rect(6, 4, 8, 8, ink)
    c.rect(4, 12, 12, 2, ink)
    c.rect(9, 2, 2, 2, ink)
    c.rect(9, 15, 2, 2, ink)


def tool(c, number):
    """A tool picture: a bell in a frame, marks telling the numbers apart."""
    c.frame(1, 1, 18, 18, NAVY)
    bell(c, (RED, BLUE, GREEN, BLACK)[number % 4])
    n = number - 1050
    for bit in range(6):
        if n >> bit & 1:
            c.rect(3 + bit * 2, 17, 2, 1, NAVY)


def row(c, number):
    """A row picture by the alarm's state: a disc in its colour; a
    confirmation gets a tick, a group confirmation two."""
    ink, ticks = {
        1069: (BLACK, 0), 1070: (MAGENTA, 1), 1071: (RED, 0), 1072: (BLUE, 1),
        1073: (MAGENTA, 2), 1074: (BLUE, 2), 1075: (DARK, 1), 1076: (DARK, 2),
    }[number]
    c.disc(5, 5, 4, ink)
    for t in range(ticks):
        x = 1 + t * 5
        c.line(x, 11, x + 1, 12, GREEN)
        c.line(x + 1, 12, x + 4, 9, GREEN)


def drawings():
    big = Canvas(40, 40)
    table(big)
    small = Canvas(20, 20)
    table(small)
    yield 1000, big
    yield 1001, small
    for number in sorted(TOOL_IDS + ROW_IDS):
        if number in ROW_IDS:
            c = Canvas(12, 14)
            row(c, number)
        else:
            c = Canvas(20, 20)
            tool(c, number)
        yield number, c


def main():
    if '--cmake' in sys.argv:
        for number, _ in drawings():
            print(f'  {number} vi_alrm_/icons/icon{number}.png')
        return
    os.makedirs(OUT, exist_ok=True)
    for number, c in drawings():
        with open(os.path.join(OUT, f'icon{number}.png'), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
