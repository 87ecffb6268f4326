#!/usr/bin/env python3
"""Draws the development environment's icons as PNG files (data/icons).

Run it after changing a drawing; what it writes is kept in the tree:
- data/icons/NNNN.png, one file an icon, named by its resource number;
- data/icons/icons.cmake, the list of numbers and files that the build
  embeds as icon resources (type 4192) of libqke_com.so.
Tool and tree icons are 16 x 16 pixels, the three start-up pictures of new,
opened and example applications 32 x 32. The canvas comes from the
framework's stock icon drawing tool.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas, page  # noqa: E402

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
RED = (208, 0, 0)
DARKRED = (128, 0, 0)
GREEN = (0, 144, 0)
LIME = (0, 224, 0)
BLUE = (0, 64, 192)
NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
YELLOW = (255, 208, 64)
OCHRE = (176, 128, 0)
PURPLE = (128, 0, 160)
ORANGE = (240, 128, 0)

# A 3 x 5 alphabet for the letters some icons carry.
FONT = {
    'A': ['.#.', '#.#', '###', '#.#', '#.#'], 'B': ['##.', '#.#', '##.', '#.#', '##.'],
    'C': ['.##', '#..', '#..', '#..', '.##'], 'D': ['##.', '#.#', '#.#', '#.#', '##.'],
    'E': ['###', '#..', '##.', '#..', '###'], 'H': ['#.#', '#.#', '###', '#.#', '#.#'],
    'I': ['###', '.#.', '.#.', '.#.', '###'], 'K': ['#.#', '##.', '#..', '##.', '#.#'],
    'M': ['#.#', '###', '###', '#.#', '#.#'], 'O': ['.#.', '#.#', '#.#', '#.#', '.#.'],
    'P': ['##.', '#.#', '##.', '#..', '#..'], 'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'S': ['.##', '#..', '.#.', '..#', '##.'], 'T': ['###', '.#.', '.#.', '.#.', '.#.'],
    'W': ['#.#', '#.#', '###', '###', '#.#'], 'X': ['#.#', '#.#', '.#.', '#.#', '#.#'],
    '?': ['##.', '..#', '.#.', '...', '.#.'], '2': ['##.', '..#', '.#.', '#..', '###'],
    '4': ['#.#', '#.#', '###', '..#', '..#'], '0': ['###', '#.#', '#.#', '#.#', '###'],
    'a': ['...', '.##', '#.#', '#.#', '.##'], 'b': ['#..', '##.', '#.#', '#.#', '##.'],
    'i': ['.#.', '...', '.#.', '.#.', '.#.'],
}


def text(c, s, x, y, col, scale=1):
    for k, ch in enumerate(s):
        for j, row in enumerate(FONT[ch]):
            for i, p in enumerate(row):
                if p == '#':
                    c.rect(x + (4 * k + i) * scale, y + j * scale, scale, scale, col)


def folder(c, y=4):
    c.rect(1, y + 2, 14, 8, YELLOW)
    c.frame(1, y + 2, 14, 8, OCHRE)
    c.rect(1, y, 6, 3, YELLOW)
    c.frame(1, y, 6, 3, OCHRE)


def play(c, x, y, size, col):
    """A triangle pointing right, size pixels high."""
    for k in range(size // 2 + 1):
        c.line(x + k, y + k, x + k, y + size - 1 - k, col)


def arrow_h(c, x0, x1, y, col):
    c.line(x0, y, x1, y, col)
    d = 1 if x1 > x0 else -1
    for k in range(1, 4):
        c.line(x1 - d * k, y - k, x1 - d * k, y + k, col)


def arrow_v(c, x, y0, y1, col):
    c.line(x, y0, x, y1, col)
    d = 1 if y1 > y0 else -1
    for k in range(1, 4):
        c.line(x - k, y1 - d * k, x + k, y1 - d * k, col)


def check(c, col=GREEN, x=2, y=7):
    for d in (0, 1):
        c.line(x, y + d, x + 3, y + 3 + d, col)
        c.line(x + 3, y + 3 + d, x + 10, y - 4 + d, col)


def cross(c, col=RED, x=3, y=3, n=10):
    for d in (0, 1):
        c.line(x + d, y, x + n - 1 + d, y + n - 1, col)
        c.line(x + n - 1 + d, y, x + d, y + n - 1, col)


def eye(c, pupil=BLUE):
    for x in range(1, 15):
        h = int(4.5 * (1 - ((x - 7.5) / 7) ** 2) + 0.5)
        c.line(x, 8 - h, x, 8 + h, WHITE)
        c.put(x, 8 - h, BLACK)
        c.put(x, 8 + h, BLACK)
    c.disc(8, 8.5, 2.6, pupil)
    c.put(7, 7, WHITE)


def clock(c, col=BLUE):
    c.disc(8, 8, 7, WHITE)
    c.ring(8, 8, 7, col, 1.4)
    c.line(7, 3, 7, 7, BLACK)
    c.line(7, 7, 11, 7, BLACK)


def gauge(c, needle=RED):
    c.rect(1, 2, 14, 12, LIGHT)
    c.frame(1, 2, 14, 12, BLACK)
    c.ring(8, 12, 6, BLACK, 1.0)
    c.rect(2, 12, 12, 1, LIGHT)
    c.line(8, 11, 11, 6, needle)


def lock(c, shut=True, x=5, y=1, col=OCHRE):
    c.ring(x + 3, y + 4, 3.2, GREY, 1.3)
    c.rect(x - 1, y + 5, 9, 3, CLEAR)
    if shut:
        c.line(x, y + 4, x, y + 6, GREY)
        c.line(x + 6, y + 4, x + 6, y + 6, GREY)
    else:
        c.line(x + 6, y + 4, x + 6, y + 6, GREY)
        c.rect(x - 1, y + 4, 2, 3, CLEAR)
    c.rect(x - 1, y + 7, 9, 7, col)
    c.frame(x - 1, y + 7, 9, 7, BLACK)
    c.rect(x + 3, y + 9, 1, 3, BLACK)


def tree(c, col=BLACK):
    c.line(3, 2, 3, 13, GREY)
    for y in (4, 8, 12):
        c.line(3, y, 7, y, GREY)
        c.rect(8, y - 1, 6, 3, col)


def menu(c):
    c.rect(1, 2, 14, 12, WHITE)
    c.frame(1, 2, 14, 12, BLACK)
    c.rect(2, 3, 12, 2, NAVY)
    for y in (7, 10):
        c.line(3, y, 12, y, GREY)


def instrument(c, col=BLUE):
    c.rect(2, 3, 12, 10, col)
    c.frame(2, 3, 12, 10, BLACK)
    c.rect(4, 5, 8, 3, WHITE)
    c.disc(8, 10.5, 1.5, YELLOW)


def book(c, col=BLUE):
    c.rect(2, 2, 11, 13, col)
    c.frame(2, 2, 11, 13, BLACK)
    c.rect(13, 3, 2, 12, WHITE)
    c.frame(12, 3, 3, 12, BLACK)


def help_book(letter, col):
    def draw(c):
        book(c, col)
        text(c, letter, 6, 5, WHITE)
    return draw


def var_box(kind, col):
    """A data element: one cell, an array of cells or a ring buffer."""
    def draw(c):
        if kind == 'one':
            c.rect(4, 4, 8, 8, col)
            c.frame(4, 4, 8, 8, BLACK)
        elif kind == 'array':
            for k in range(3):
                c.rect(1 + 5 * k, 5, 5, 6, col)
                c.frame(1 + 5 * k, 5, 5, 6, BLACK)
        else:
            c.ring(8, 8, 7, col, 3)
            c.ring(8, 8, 7.4, BLACK, 0.8)
            c.ring(8, 8, 4.2, BLACK, 0.8)
    return draw


def channel(kind):
    def draw(c):
        var_box(kind, TEAL)(c)
        c.line(0, 15, 15, 15, ORANGE)
        c.line(0, 0, 15, 0, ORANGE)
    return draw


def ide_arrow(direction, col, mark):
    """Cross-reference arrows: reads, writes, receives, is called, sends, calls."""
    def draw(c):
        c.rect(5, 4, 6, 8, WHITE)
        c.frame(5, 4, 6, 8, BLACK)
        if direction == 'in':
            arrow_h(c, 0, 4, 8, col)
        else:
            arrow_h(c, 11, 15, 8, col)
        if mark:
            text(c, mark, 7, 6, col)
    return draw


def align(kind):
    """Alignment of selected objects: an axis with three bars against it."""
    def draw(c):
        horizontal = kind[0] == 'H'
        what = kind[1:]
        bars = [(2, 8), (7, 5), (12, 10)]
        for k, (pos, length) in enumerate(bars):
            if what in ('L', 'T'):
                start = 2
            elif what in ('R', 'B'):
                start = 14 - length
            elif what in ('C',):
                start = 8 - length // 2
            else:
                start = 2 + k * 2
            if what in ('A1', 'A2', 'A3'):
                length = 5 + 3 * int(what[1])
                start = 8 - length // 2
            if what in ('N', 'L'):
                length = 4 + 2 * k if what == 'N' else length
            if what in ('W', 'D'):
                length = 12
                start = 2
            if what == 'S':
                length = 6
                start = 1 + 4 * k
            rect = (start, pos - 1, length, 2) if horizontal else (pos - 1, start, 2, length)
            colour = NAVY if k != 1 else TEAL
            c.rect(*rect, colour)
        if what in ('L', 'R', 'C', 'T', 'B'):
            axis = {'L': 1, 'T': 1, 'R': 14, 'B': 14, 'C': 8}[what]
            if horizontal:
                c.line(axis, 0, axis, 15, RED)
            else:
                c.line(0, axis, 15, axis, RED)
        if what in ('A1', 'A2', 'A3', 'S', 'W', 'D', 'N'):
            if horizontal:
                c.line(0, 15, 15, 15, RED)
            else:
                c.line(15, 0, 15, 15, RED)
    return draw


def letters(s, col, back=None):
    def draw(c):
        if back:
            c.rect(1, 3, 14, 10, back)
            c.frame(1, 3, 14, 10, BLACK)
        x = 8 - (4 * len(s) - 1) // 2
        text(c, s, x, 5, col)
    return draw


def draw_run(c):
    play(c, 4, 2, 12, GREEN)


def draw_stop(c):
    c.rect(3, 3, 10, 10, RED)
    c.frame(3, 3, 10, 10, DARKRED)


def draw_module_imports(c):
    page(c, 6, 1, 9, 14)
    arrow_h(c, 0, 8, 8, BLUE)


def draw_module_accepts(c):
    page(c, 1, 1, 9, 14)
    arrow_h(c, 7, 15, 8, GREEN)


def draw_maximize(c):
    c.rect(2, 2, 12, 11, WHITE)
    c.frame(2, 2, 12, 11, BLACK)
    c.rect(2, 2, 12, 2, BLACK)


def draw_minimize(c):
    c.rect(3, 10, 9, 2, BLACK)


def draw_eye(c):
    eye(c)


def draw_disabled_eye(c):
    eye(c, GREY)
    c.line(1, 14, 14, 1, RED)


def draw_sel_case(c):
    text(c, 'A', 2, 5, BLACK)
    text(c, 'a', 9, 5, BLUE)
    c.line(1, 12, 14, 12, RED)


def draw_visible(c):
    c.rect(1, 2, 14, 12, WHITE)
    c.frame(1, 2, 14, 12, BLACK)
    c.rect(2, 3, 12, 2, NAVY)
    c.disc(8, 9.5, 2.5, BLUE)


def draw_invisible(c):
    for x in range(1, 15, 2):
        c.put(x, 2, GREY)
        c.put(x, 13, GREY)
    for y in range(2, 14, 2):
        c.put(1, y, GREY)
        c.put(14, y, GREY)
    c.disc(8, 8.5, 2.5, GREY)


def draw_timed(c):
    clock(c, BLUE)


def draw_untimed(c):
    clock(c, GREY)
    c.line(1, 14, 14, 1, RED)


def draw_active_instrument(c):
    instrument(c, BLUE)
    c.frame(0, 1, 16, 14, RED)


def draw_class(c):
    c.rect(2, 2, 12, 12, YELLOW)
    c.frame(2, 2, 12, 12, OCHRE)
    text(c, 'C', 6, 5, BLACK)


def draw_modules(c):
    page(c, 1, 1, 9, 11)
    page(c, 6, 4, 9, 11)
    for y in (7, 9, 11):
        c.line(8, y, 12, y, BLUE)


def draw_text(c):
    page(c)
    for y in (4, 6, 8, 10, 12):
        c.line(5, y, 10, y, BLACK)


def draw_data(c):
    for k, col in enumerate((NAVY, BLUE, TEAL)):
        c.rect(3, 2 + 4 * k, 10, 3, col)
        c.frame(3, 2 + 4 * k, 10, 3, BLACK)


def draw_inspectors(c):
    c.rect(1, 1, 10, 13, LIGHT)
    c.frame(1, 1, 10, 13, BLACK)
    c.rect(5, 3, 10, 12, WHITE)
    c.frame(5, 3, 10, 12, BLACK)
    for y in (6, 9, 12):
        c.line(7, y, 9, y, NAVY)
        c.line(11, y, 13, y, RED)


def draw_layout(c):
    c.rect(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, BLACK)
    c.rect(3, 3, 5, 4, BLUE)
    c.rect(9, 3, 4, 10, TEAL)
    c.rect(3, 9, 5, 4, GREEN)


def draw_graphics(c):
    c.disc(6, 6, 4.5, RED)
    c.rect(7, 7, 8, 8, BLUE)
    c.frame(7, 7, 8, 8, BLACK)


def draw_document(c):
    page(c)
    c.line(10, 1, 12, 3, BLACK)
    c.rect(5, 5, 6, 4, TEAL)
    c.line(5, 11, 10, 11, BLACK)


def draw_red(c):
    page(c, 1, 1, 9, 14)
    arrow_h(c, 6, 15, 6, RED)
    arrow_h(c, 15, 6, 11, RED)


def draw_zoomer(c):
    c.ring(6, 6, 5, BLACK, 1.3)
    c.disc(6, 6, 3.7, (200, 230, 255))
    for k in range(5):
        c.rect(9 + k, 9 + k, 2, 2, DARKRED)


def draw_system_options(c):
    c.disc(8, 8, 6.5, GREY)
    for x, y in ((8, 1), (8, 14), (1, 8), (14, 8), (3, 3), (12, 12), (3, 12), (12, 3)):
        c.rect(x - 1, y - 1, 2, 2, GREY)
    c.disc(8, 8, 2.5, WHITE)


def draw_wince(c):
    c.rect(4, 1, 8, 14, BLACK)
    c.rect(5, 2, 6, 9, (200, 230, 255))
    c.rect(7, 12, 2, 2, LIGHT)


def draw_run_project(c):
    folder(c)
    play(c, 7, 6, 8, GREEN)


def draw_open_project(c):
    folder(c)
    c.line(4, 13, 7, 8, OCHRE)
    c.rect(5, 8, 10, 6, (255, 232, 128))


def draw_new_project(c):
    folder(c)
    c.rect(10, 0, 2, 6, RED)
    c.rect(8, 2, 6, 2, RED)


def draw_mark_project(c):
    folder(c)
    check(c, GREEN, 4, 9)


def draw_add_project(c):
    folder(c)
    c.rect(7, 7, 2, 6, GREEN)
    c.rect(5, 9, 6, 2, GREEN)


def draw_remove_project(c):
    folder(c)
    c.rect(5, 9, 6, 2, RED)


def draw_rename_module(c):
    page(c, 1, 1, 9, 14)
    c.rect(6, 9, 9, 5, WHITE)
    c.frame(6, 9, 9, 5, BLACK)
    c.line(10, 8, 10, 14, BLUE)


def draw_import1(c):
    page(c, 6, 1, 9, 14)
    arrow_v(c, 3, 1, 12, BLUE)


def draw_import2(c):
    page(c, 6, 1, 9, 14)
    arrow_v(c, 2, 1, 12, BLUE)
    arrow_v(c, 5, 4, 13, TEAL)


def draw_stamp(c):
    c.rect(6, 1, 4, 6, OCHRE)
    c.rect(3, 7, 10, 3, OCHRE)
    c.frame(3, 7, 10, 3, BLACK)
    c.rect(2, 12, 12, 2, RED)


def draw_register(c):
    c.rect(2, 2, 12, 12, LIGHT)
    c.frame(2, 2, 12, 12, BLACK)
    c.rect(5, 5, 6, 6, BLUE)
    arrow_v(c, 8, 0, 7, GREEN)


def draw_compile(c):
    page(c, 1, 1, 8, 12)
    for y in (4, 6, 8):
        c.line(3, y, 6, y, BLACK)
    c.rect(9, 6, 6, 8, NAVY)
    arrow_h(c, 5, 12, 10, YELLOW)


def draw_exit16(c):
    c.rect(2, 1, 8, 14, OCHRE)
    c.frame(2, 1, 8, 14, BLACK)
    c.put(8, 8, YELLOW)
    arrow_h(c, 8, 15, 8, RED)


def draw_instruments(c):
    for k, col in enumerate((BLUE, GREEN, RED)):
        c.rect(1 + 5 * k, 3 + 2 * k, 4, 8, col)
        c.frame(1 + 5 * k, 3 + 2 * k, 4, 8, BLACK)


def draw_app_wizard(c):
    c.line(2, 14, 10, 6, OCHRE)
    c.line(3, 14, 11, 6, OCHRE)
    for x, y in ((12, 2), (14, 5), (9, 1), (13, 8)):
        c.put(x, y, YELLOW)
        c.put(x - 1, y, ORANGE)
        c.put(x, y + 1, ORANGE)


def draw_text_on(c):
    text(c, 'T', 2, 5, BLACK, 2)
    c.disc(12, 11, 3, LIME)


def draw_text_off(c):
    text(c, 'T', 2, 5, GREY, 2)
    c.disc(12, 11, 3, RED)


def draw_toggle(target):
    def draw(c):
        text(c, target, 1, 2, NAVY)
        arrow_h(c, 2, 13, 12, GREEN)
    return draw


def draw_tree_lock(c):
    tree(c, NAVY)
    lock(c, True, 9, 1, OCHRE)


def draw_tree_own_lock(c):
    tree(c, NAVY)
    lock(c, True, 9, 1, GREEN)


def draw_tree_no_lock(c):
    tree(c, NAVY)
    lock(c, False, 9, 1, LIGHT)


def draw_menu_lock(c):
    menu(c)
    lock(c, True, 9, 1, OCHRE)


def draw_menu_no_lock(c):
    menu(c)
    lock(c, False, 9, 1, LIGHT)


def draw_inspector(c):
    c.rect(2, 1, 12, 14, WHITE)
    c.frame(2, 1, 12, 14, BLACK)
    c.line(7, 1, 7, 14, GREY)
    for y in (4, 7, 10):
        c.line(3, y, 6, y, NAVY)
        c.line(9, y, 12, y, RED)


def draw_visual(c):
    gauge(c)


def draw_trees(c):
    tree(c, GREEN)


def draw_help_about(c):
    c.disc(8, 8, 7, BLUE)
    c.rect(7, 3, 2, 2, WHITE)
    c.rect(7, 6, 2, 7, WHITE)


def draw_help_search(c):
    book(c, TEAL)
    c.ring(8, 7, 3, WHITE, 1.2)
    c.line(10, 9, 12, 12, WHITE)


def draw_ok(c):
    check(c, GREEN)


def draw_cancel(c):
    cross(c, RED)


def draw_driver_on(c):
    c.rect(2, 4, 12, 8, LIGHT)
    c.frame(2, 4, 12, 8, BLACK)
    c.disc(11, 8, 2.5, LIME)


def draw_driver_off(c):
    c.rect(2, 4, 12, 8, LIGHT)
    c.frame(2, 4, 12, 8, BLACK)
    c.disc(11, 8, 2.5, DARKRED)


def draw_const(c):
    c.rect(2, 2, 12, 12, LIGHT)
    c.frame(2, 2, 12, 12, BLACK)
    text(c, 'C', 6, 5, NAVY)


def draw_var(c):
    c.rect(2, 2, 12, 12, WHITE)
    c.frame(2, 2, 12, 12, BLACK)
    text(c, 'X', 6, 5, RED)


def draw_driver(c):
    c.rect(1, 5, 10, 7, LIGHT)
    c.frame(1, 5, 10, 7, BLACK)
    for y in (6, 8, 10):
        c.line(11, y, 15, y, OCHRE)
    c.line(3, 8, 8, 8, NAVY)


def draw_app(c):
    c.rect(1, 2, 14, 12, WHITE)
    c.frame(1, 2, 14, 12, BLACK)
    c.rect(2, 3, 12, 2, BLUE)
    text(c, 'A', 6, 7, BLUE)


def draw_external(c):
    var_box('one', PURPLE)(c)
    arrow_h(c, 9, 15, 3, ORANGE)


def big_app(kind):
    """The start-up pictures: an application window new, opened or from the examples."""
    def draw(c):
        c.rect(2, 4, 28, 24, WHITE)
        c.frame(2, 4, 28, 24, BLACK)
        c.rect(3, 5, 26, 4, NAVY)
        if kind == 'new':
            c.rect(22, 0, 4, 14, RED)
            c.rect(17, 5, 14, 4, RED)
            c.frame(6, 13, 12, 10, GREY)
        elif kind == 'open':
            c.rect(5, 14, 22, 12, YELLOW)
            c.frame(5, 14, 22, 12, OCHRE)
            c.rect(5, 11, 10, 4, YELLOW)
            c.frame(5, 11, 10, 4, OCHRE)
        else:
            c.ring(16, 19, 7, BLACK, 1.5)
            c.rect(8, 20, 17, 8, WHITE)
            c.line(16, 19, 21, 14, RED)
            c.line(16, 20, 21, 15, RED)
            c.rect(4, 23, 24, 1, BLACK)
    return draw


def driver_state(kind):
    """The driver states of the environment's driver list."""
    def draw(c):
        c.rect(1, 3, 11, 10, LIGHT)
        c.frame(1, 3, 11, 10, BLACK)
        for y in (5, 8, 11):
            c.line(12, y, 15, y, OCHRE)
        if kind == 'disabled':
            c.rect(1, 3, 11, 10, (224, 224, 224))
            c.frame(1, 3, 11, 10, GREY)
            c.line(2, 12, 11, 3, GREY)
        elif kind == 'unknown':
            text(c, '?', 5, 5, NAVY)
        elif kind == 'active':
            c.disc(6.5, 8, 3, LIME)
            c.ring(6.5, 8, 3, GREEN, 1.0)
        else:
            cross(c, RED, 3, 4, 7)
    return draw


ICONS = [
    (1000, draw_run), (1001, draw_stop), (1010, draw_module_imports), (1011, draw_module_accepts),
    (1012, draw_maximize), (1013, draw_minimize), (1014, draw_eye), (1015, draw_disabled_eye),
    (1016, draw_sel_case), (1017, draw_visible), (1018, draw_invisible), (1019, draw_timed),
    (1020, draw_untimed), (1021, draw_active_instrument), (1022, draw_class),
    (1023, ide_arrow('in', BLUE, None)), (1024, ide_arrow('out', RED, None)),
    (1025, ide_arrow('in', GREEN, 'E')), (1026, ide_arrow('in', PURPLE, 'P')),
    (1027, ide_arrow('out', GREEN, 'E')), (1028, ide_arrow('out', PURPLE, 'P')),
    (1029, var_box('one', BLUE)), (1030, var_box('array', BLUE)), (1031, var_box('ring', BLUE)),
    (1032, channel('one')), (1033, channel('array')), (1034, channel('ring')), (1035, draw_external),
    (1036, draw_modules), (1037, draw_text), (1038, draw_data), (1039, draw_inspectors), (1040, draw_layout),
    (1041, draw_graphics), (1042, draw_document), (1043, draw_red), (1044, draw_zoomer),
    (1045, draw_system_options), (1046, draw_wince), (1047, draw_run_project), (1048, draw_open_project),
    (1049, draw_new_project), (1050, draw_mark_project), (1051, draw_add_project), (1052, draw_remove_project),
    (1053, draw_rename_module), (1054, draw_import1), (1055, draw_import2), (1056, draw_stamp),
    (1057, draw_register), (1058, draw_compile), (1061, draw_exit16), (1062, draw_instruments),
    (1063, draw_app_wizard), (1064, draw_text_on), (1065, draw_text_off), (1066, draw_toggle('20')),
    (1067, draw_toggle('40')), (1068, draw_tree_lock), (1069, draw_tree_own_lock), (1070, draw_tree_no_lock),
    (1071, draw_menu_lock), (1072, draw_menu_no_lock), (1073, draw_inspector), (1074, draw_visual),
    (1075, draw_trees), (1076, draw_help_about), (1077, help_book('C', BLUE)), (1078, help_book('D', OCHRE)),
    (1079, help_book('E', GREEN)), (1080, help_book('I', NAVY)), (1081, help_book('P', RED)),
    (1082, draw_help_search),
]
ICONS += [(1100 + k, align(kind)) for k, kind in enumerate(
    ['HL', 'HC', 'HR', 'HA1', 'HA2', 'HA3', 'VT', 'VC', 'VB', 'VA1', 'VA2', 'VA3', 'HN', 'HW', 'HS', 'VL', 'VD',
     'VS'])]
ICONS += [
    (1150, draw_ok), (1151, draw_cancel), (1152, draw_driver_on), (1153, draw_driver_off), (1154, draw_const),
    (1155, draw_var), (1156, draw_driver), (1157, draw_app),
    (2000, letters('RC', NAVY, LIGHT)), (2001, letters('PC', NAVY, LIGHT)), (2002, letters('MK', NAVY, LIGHT)),
    (2003, letters('MM', NAVY, LIGHT)), (2004, letters('H', RED)), (2005, letters('W', RED)),
    (2006, letters('D', RED)), (2007, letters('O', RED)),
    (2020, driver_state('disabled')), (2021, driver_state('unknown')), (2022, driver_state('active')),
    (2023, driver_state('unavailable')),
]
BIG = [(2010, big_app('new')), (2011, big_app('open')), (2012, big_app('example'))]


def main():
    out = os.path.join(HERE, '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    listed = []
    for table, size in ((ICONS, 16), (BIG, 32)):
        for number, draw in table:
            c = Canvas(size)
            draw(c)
            name = '%d.png' % number
            with open(os.path.join(out, name), 'wb') as f:
                f.write(c.png())
            listed.append((number, name))
    listed.sort()
    with open(os.path.join(out, 'icons.cmake'), 'w') as f:
        f.write('# The icon resources of libqke_com.so (number, file), written by\n'
                '# tools/draw_icons.py with the pictures in this folder.\n'
                'set(QKE_COM_ICONS\n')
        for number, name in listed:
            f.write('  %d data/icons/%s\n' % (number, name))
        f.write(')\n')


if __name__ == '__main__':
    main()
