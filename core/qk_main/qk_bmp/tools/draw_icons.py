#!/usr/bin/env python3
"""Draws the core's system icons and the inspector's icons as PNG files.

Run it after changing a drawing or a table; the PNG files are kept in the
tree (qk_bmp/icons/bmp_NNNN.png, qk_sdi_/icons/sdi_NNNN.png, NNNN the
resource number) and embedded as icon resources of the core library when
it is built. The records and their numbers are read from the tables of
qk_bmp/src/icons.cpp and qk_sdi_/src/icons.cpp; the sizes are the system
icons' own (20 x 20 buttons and classes, 40 x 40 large classes, 30 x 15 data
types, 24 x 16 data elements and so on); the inspector's icons are 20 x 20.
Each picture is a shape in the colour of its family with the initials of
its kind drawn in a small pixel font, so that every icon is told apart.
The canvas comes from the instrument frame's drawing tool.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORE = os.path.join(HERE, '..', '..')
ROOT = os.path.join(CORE, '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'instruments', 'frame', 'tools'))
sys.path.insert(0, os.path.join(ROOT, 'platform', 'views', 'tools'))
import draw_icons as frame_icons  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
FACE = (192, 192, 192)
RED = (200, 0, 0)
GREEN = (0, 140, 0)
BLUE = (0, 64, 200)
NAVY = (0, 0, 128)
YELLOW = (240, 200, 40)
ORANGE = (230, 120, 0)
PURPLE = (128, 0, 160)
TEAL = (0, 128, 128)
CYAN = (0, 170, 200)
BROWN = (140, 80, 20)

# A 3 x 5 pixel font for the initials.
FONT = {
    'A': ['###', '#.#', '###', '#.#', '#.#'], 'B': ['##.', '#.#', '##.', '#.#', '##.'],
    'C': ['###', '#..', '#..', '#..', '###'], 'D': ['##.', '#.#', '#.#', '#.#', '##.'],
    'E': ['###', '#..', '##.', '#..', '###'], 'F': ['###', '#..', '##.', '#..', '#..'],
    'G': ['###', '#..', '#.#', '#.#', '###'], 'H': ['#.#', '#.#', '###', '#.#', '#.#'],
    'I': ['###', '.#.', '.#.', '.#.', '###'], 'J': ['..#', '..#', '..#', '#.#', '###'],
    'K': ['#.#', '#.#', '##.', '#.#', '#.#'], 'L': ['#..', '#..', '#..', '#..', '###'],
    'M': ['#.#', '###', '###', '#.#', '#.#'], 'N': ['##.', '#.#', '#.#', '#.#', '#.#'],
    'O': ['###', '#.#', '#.#', '#.#', '###'], 'P': ['###', '#.#', '###', '#..', '#..'],
    'Q': ['###', '#.#', '#.#', '###', '..#'], 'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'S': ['###', '#..', '###', '..#', '###'], 'T': ['###', '.#.', '.#.', '.#.', '.#.'],
    'U': ['#.#', '#.#', '#.#', '#.#', '###'], 'V': ['#.#', '#.#', '#.#', '#.#', '.#.'],
    'W': ['#.#', '#.#', '###', '###', '#.#'], 'X': ['#.#', '#.#', '.#.', '#.#', '#.#'],
    'Y': ['#.#', '#.#', '.#.', '.#.', '.#.'], 'Z': ['###', '..#', '.#.', '#..', '###'],
    '+': ['...', '.#.', '###', '.#.', '...'], '3': ['###', '..#', '.##', '..#', '###'],
    '2': ['###', '..#', '###', '#..', '###'], '0': ['###', '#.#', '#.#', '#.#', '###'],
    '1': ['.#.', '##.', '.#.', '.#.', '###'], '4': ['#.#', '#.#', '###', '..#', '..#'],
    '5': ['###', '#..', '###', '..#', '###'],
}

# Sizes of the system icons by resource number.
SIZE_RANGES = [
    ((1001, 1005), (20, 20)), ((1006, 1006), (13, 13)), ((1007, 1008), (10, 10)), ((1009, 1009), (20, 20)),
    ((1020, 1029), (20, 20)), ((1030, 1038), (40, 40)), ((1050, 1066), (20, 20)), ((1101, 1133), (30, 15)),
    ((1201, 1202), (30, 15)), ((1203, 1203), (20, 12)), ((1204, 1207), (20, 20)), ((1208, 1210), (20, 16)),
    ((1211, 1213), (20, 17)), ((1214, 1216), (20, 16)), ((1217, 1223), (20, 20)), ((1300, 1305), (18, 18)),
    ((1306, 1307), (15, 15)), ((1320, 1320), (20, 20)), ((3000, 4083), (24, 16)),
]


def size_of(number):
    for (lo, hi), size in SIZE_RANGES:
        if lo <= number <= hi:
            return size
    raise SystemExit('no size for %d' % number)


def text(c, s, x, y, ink):
    for ch in s:
        rows = FONT.get(ch.upper())
        if rows:
            c.glyph(rows, x, y, ink)
        x += 4


def initials(name):
    """The capitals of a record's name after its prefix (at most three)."""
    core = re.sub(r'^(gr|sic|ic|pi|gi|Picon|Gicon)', '', name)
    core = re.sub(r'^DE', '', core)
    caps = [ch for ch in core if ch.isupper() or ch.isdigit()]
    return ''.join(caps[:3]) or core[:1].upper()


def family_colour(name):
    rules = [('Const', PURPLE), ('Static', CYAN), ('Var', BLUE), ('Inpchan', ORANGE), ('Outchan', BROWN),
             ('Bidichan', ORANGE), ('Chan', ORANGE), ('ArchAlarm', RED), ('Alarm', RED), ('Arch', TEAL),
             ('Scheduled', GREEN), ('Expression', GREEN), ('External', GREY), ('Cat', TEAL), ('Glo', YELLOW),
             ('Sys', FACE), ('Loc', GREEN), ('Proc', NAVY), ('Clock', NAVY), ('OK', GREEN), ('Close', RED),
             ('Cancel', RED), ('Cross', RED), ('Undo', BLUE)]
    for key, colour in rules:
        if key in name:
            return colour
    return BLUE


# Buttons that confirm get a tick, buttons that cancel or close a cross.
TICKS = ('sicOK', 'grsicOK', 'sicAcceptAndClose', 'grsicAcceptAndClose', 'PopUpOK', 'CheckBoxOn',
         'piCheckBoxChecked', 'piRunProjectCheck')
CROSSES = ('sicClose', 'grsicClose', 'sicCancel', 'grsicCancel', 'sicXCross', 'PopUpCancel', 'SmallBlackX')


def tick(c, width, height, ink):
    x0, y0 = width // 5, height // 2
    x1, y1 = width * 2 // 5, height * 3 // 4
    x2, y2 = width * 4 // 5, height // 5
    for d in (0, 1):
        c.line(x0, y0 + d, x1, y1 + d, ink)
        c.line(x1, y1 + d, x2, y2 + d, ink)


def cross(c, width, height, ink):
    m = max(2, min(width, height) // 5)
    for d in (0, 1):
        c.line(m + d, m, width - 1 - m + d, height - 1 - m, ink)
        c.line(width - 1 - m + d, m, m + d, height - 1 - m, ink)


def draw(name, width, height, extra=''):
    if name in TICKS or name in CROSSES:
        c = frame_icons.Canvas(width, height)
        c.rect(0, 0, width, height, WHITE if width < 16 else FACE)
        c.frame(0, 0, width, height, GREY)
        if name in TICKS:
            tick(c, width, height, GREEN)
        else:
            cross(c, width, height, RED)
        return c
    c = frame_icons.Canvas(width, height)
    colour = family_colour(name)
    if 'New' in name:
        extra = '+'
    if 'List' in name or 'Section' in name:
        # A list or section: a framed sheet with lines.
        c.rect(1, 1, width - 2, height - 2, WHITE)
        c.frame(1, 1, width - 2, height - 2, colour)
        for y in range(4, height - 3, 3):
            c.line(3, y, min(width - 4, 9), y, colour)
    else:
        c.rect(1, 1, width - 2, height - 2, colour)
        c.frame(0, 0, width, height, BLACK)
    if 'Array' in name:
        c.line(width - 4, 2, width - 4, height - 3, BLACK)
        c.line(width - 3, 2, width - 3, 2, BLACK)
        c.line(width - 3, height - 3, width - 3, height - 3, BLACK)
    label = (initials(name) + extra)[:max(1, (width - 2) // 4)]
    ink = BLACK if colour in (YELLOW, FACE, WHITE, CYAN) else WHITE
    if 'List' in name or 'Section' in name:
        ink = BLACK
    text(c, label, max(1, width - 1 - 4 * len(label)) if ('List' in name or 'Section' in name) else 2,
         max(1, (height - 5) // 2), ink)
    return c


def clock_frame(k):
    c = frame_icons.Canvas(18, 18)
    c.disc(9, 9, 8, WHITE)
    c.ring(9, 9, 8.5, BLACK, 1.2)
    ends = [(9, 3), (14, 6), (14, 12), (9, 15), (4, 12), (4, 6)]
    c.line(9, 9, ends[k][0], ends[k][1], NAVY)
    return c


def records(path, pattern):
    with open(path, encoding='utf-8') as f:
        return [(int(n), name) for n, name in re.findall(pattern, f.read())]


def main():
    bmp_out = os.path.join(CORE, 'qk_bmp', 'icons')
    sdi_out = os.path.join(CORE, 'qk_sdi_', 'icons')
    os.makedirs(bmp_out, exist_ok=True)
    os.makedirs(sdi_out, exist_ok=True)
    bmp = records(os.path.join(CORE, 'qk_bmp', 'src', 'icons.cpp'), r'\{(\d{4}), &([A-Za-z0-9]+), false\}')
    # The run window's icons (loaded after the clock frames).
    bmp += [(1306, 'piRunProjectCheck'), (1307, 'piRunProjectQMark'), (1320, 'icToolInfo')]
    written = 0
    for number, name in bmp:
        w, h = size_of(number)
        with open(os.path.join(bmp_out, 'bmp_%d.png' % number), 'wb') as f:
            f.write(draw(name, w, h).png())
        written += 1
    for k in range(6):
        with open(os.path.join(bmp_out, 'bmp_%d.png' % (1300 + k)), 'wb') as f:
            f.write(clock_frame(k).png())
        written += 1
    for number, name in records(os.path.join(CORE, 'qk_sdi_', 'src', 'icons.cpp'), r'\{(\d{4}), &Picon(\w+)'):
        with open(os.path.join(sdi_out, 'sdi_%d.png' % number), 'wb') as f:
            f.write(draw(name, 20, 20).png())
        written += 1
    print('%d icons written' % written)


if __name__ == '__main__':
    main()
