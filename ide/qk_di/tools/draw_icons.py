#!/usr/bin/env python3
"""Draws the data inspectors' icons as PNG files (data/icons).

Run it after changing a drawing; what it writes is kept in the tree:
- data/icons/NNNN.png, one file an icon, named by its resource number;
- data/icons/icons.cmake, the list of numbers and files that the build
  embeds as icon resources (type 4192) of libqk_di.so.
An icon whose name ends in 20 or 40 is 20 or 40 pixels square, every other
one 16. Each picture is a small symbol scaled to its size. The canvas comes
from the framework's stock icon drawing tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
RED = (208, 0, 0)
GREEN = (0, 144, 0)
BLUE = (0, 64, 192)
NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
YELLOW = (255, 208, 64)
OCHRE = (176, 128, 0)
PURPLE = (128, 0, 160)
ORANGE = (240, 128, 0)


def box(c, s, col):
    """A framed square of the icon's size, one pixel in from each edge."""
    c.rect(1, 1, s - 2, s - 2, col)
    c.frame(1, 1, s - 2, s - 2, BLACK)


def bars(c, s, n, col):
    """n horizontal bars, as lines of a list."""
    step = max(2, (s - 4) // (n + 1))
    for k in range(n):
        c.rect(3, 3 + k * step + step // 2, s - 6, max(1, step // 2), col)


def plus(c, s, col):
    m = s // 2
    w = max(1, s // 8)
    c.rect(m - w, 3, 2 * w, s - 6, col)
    c.rect(3, m - w, s - 6, 2 * w, col)


def cross(c, s, col):
    c.line(3, 3, s - 4, s - 4, col)
    c.line(s - 4, 3, 3, s - 4, col)
    c.line(4, 3, s - 3, s - 4, col)
    c.line(s - 3, 3, 4, s - 4, col)


def symbol(kind, col, mark=None):
    def draw(c, s):
        box(c, s, LIGHT if kind != 'plain' else col)
        if kind == 'list':
            bars(c, s, 3, col)
        elif kind == 'disc':
            c.disc(s / 2, s / 2, s / 3, col)
        elif kind == 'plain':
            pass
        elif kind == 'frame':
            c.frame(3, 3, s - 6, s - 6, col)
            c.frame(4, 4, s - 8, s - 8, col)
        if mark == 'plus':
            plus(c, s, GREEN)
        elif mark == 'cross':
            cross(c, s, RED)
        elif mark == 'dot':
            c.disc(s - 4, s - 4, max(1.5, s / 8), RED)
    return draw


# (number, name, drawing): the library's icon table.
ICONS = [
    (2000, 'Module20', symbol('frame', NAVY)),
    (2001, 'Module40', symbol('frame', NAVY)),
    (2002, 'Login20', symbol('disc', OCHRE)),
    (2003, 'Login40', symbol('disc', OCHRE)),
    (2004, 'LoginWizard', symbol('disc', OCHRE, 'plus')),
    (2005, 'Network20', symbol('list', TEAL)),
    (2006, 'System40', symbol('frame', GREY)),
    (2007, 'Dirs40', symbol('plain', YELLOW)),
    (2008, 'AddDir', symbol('plain', YELLOW, 'plus')),
    (2009, 'WinApp', symbol('frame', BLUE)),
    (2010, 'Instruments', symbol('list', PURPLE)),
    (2011, 'Channel40', symbol('disc', GREEN)),
    (2012, 'Expression40', symbol('disc', BLUE)),
    (2013, 'Scheduled40', symbol('disc', TEAL)),
    (2014, 'Archived40', symbol('disc', OCHRE)),
    (2015, 'Alarmed40', symbol('disc', RED)),
    (2016, 'ArchivedAlarmed40', symbol('disc', ORANGE)),
    (2017, 'DefaultSettings20', symbol('frame', GREY, 'dot')),
    (2018, 'Driver40', symbol('frame', GREEN)),
    (2019, 'EventProcedure40', symbol('disc', PURPLE)),
    (2020, 'UserProcedure40', symbol('disc', NAVY)),
    (2021, 'EventProcList40', symbol('list', PURPLE)),
    (2022, 'UserProcList40', symbol('list', NAVY)),
    (2023, 'ExpertAttr', symbol('list', RED)),
    (2024, 'NetworkAttr', symbol('list', TEAL)),
    (2025, 'DataElements', symbol('list', BLUE)),
    (2026, 'NewSection', symbol('list', GREY, 'plus')),
    (2027, 'InsertSection', symbol('list', BLUE, 'plus')),
    (2028, 'DeleteSection', symbol('list', BLUE, 'cross')),
    (2029, 'RenameSection', symbol('list', BLUE, 'dot')),
    (2030, 'DeleteAttr', symbol('plain', WHITE, 'cross')),
    (2031, 'CompileProc', symbol('disc', GREEN, 'dot')),
    (2032, 'DriverConfigurator', symbol('frame', GREEN, 'dot')),
    (2033, 'DriverHelp', symbol('frame', GREEN, 'plus')),
]


def size_of(name):
    if name.endswith('20'):
        return 20
    if name.endswith('40'):
        return 40
    return 16


def main():
    out = os.path.join(HERE, '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'icons.cmake'), 'w') as f:
        f.write('# The icon resources of libqk_di.so (number, file), written by\n'
                '# tools/draw_icons.py with the pictures in this folder.\n'
                'set(QK_DI_ICONS\n')
        for number, name, draw in ICONS:
            s = size_of(name)
            c = Canvas(s)
            draw(c, s)
            with open(os.path.join(out, '%d.png' % number), 'wb') as png:
                png.write(c.png())
            f.write('  %d data/icons/%d.png\n' % (number, number))
        f.write(')\n')


if __name__ == '__main__':
    main()
