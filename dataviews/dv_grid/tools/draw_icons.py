#!/usr/bin/env python3
"""Draws the table view's icons as PNG files (dataviews/dv_grid/data/icons).

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources 1000 to 1089 of the dv_grid library when it is built
(the library makes each one's grey variant itself). Tool icons are 20
pixels square, the table DataView's own icon (1088) 40. `--cmake` prints
the id and file list of the library's CMakeLists.txt. The canvas comes
from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import Canvas  # noqa: E402

INK = (0, 0, 0)
PAPER = (255, 255, 255)
GRID = (128, 128, 128)
LIGHT = (192, 192, 192)
BLUE = (0, 64, 192)
RED = (200, 0, 0)
GREEN = (0, 144, 0)
YELLOW = (240, 200, 0)
CLEAR = (0, 0, 0, 0)

SMALL = 20
BIG = 40


def sheet(c, x=2, y=2, w=16, h=16, step=5):
    """A few cells of a table: white cells in a grey grid."""
    c.rect(x, y, w, h, PAPER)
    for i in range(x, x + w, step):
        c.line(i, y, i, y + h - 1, GRID)
    for j in range(y, y + h, step):
        c.line(x, j, x + w - 1, j, GRID)
    c.frame(x, y, w, h, INK)


def arrow(c, x0, y0, x1, y1, colour):
    """A line with a head at its end (horizontal or vertical)."""
    c.line(x0, y0, x1, y1, colour)
    if x0 == x1:
        d = 1 if y1 > y0 else -1
        for k in range(1, 4):
            c.line(x1 - k, y1 - d * k, x1 + k, y1 - d * k, colour)
    else:
        d = 1 if x1 > x0 else -1
        for k in range(1, 4):
            c.line(x1 - d * k, y1 - k, x1 - d * k, y1 + k, colour)


LETTERS = {
    'B': ['####.', '#...#', '####.', '#...#', '#...#', '####.'],
    'I': ['###', '.#.', '.#.', '.#.', '.#.', '###'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'S': ['.####', '#....', '.###.', '....#', '....#', '####.'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#'],
    'a': ['.....', '.###.', '....#', '.####', '#...#', '.####'],
    'f': ['..##', '.#..', '####', '.#..', '.#..', '.#..'],
    'x': ['.....', '#...#', '.#.#.', '..#..', '.#.#.', '#...#'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..'],
}


def letter(c, ch, x, y, colour, scale=2):
    for j, row in enumerate(LETTERS[ch]):
        for i, p in enumerate(row):
            if p == '#':
                c.rect(x + i * scale, y + j * scale, scale, scale, colour)


def text_lines(c, xs, colour=INK, y0=4, step=4):
    """Lines of text, each given by its first and last x."""
    for k, (a, b) in enumerate(xs):
        c.line(a, y0 + k * step, b, y0 + k * step, colour)


def draw_graph(c):
    c.rect(2, 2, 16, 16, PAPER)
    c.frame(2, 2, 16, 16, INK)
    for x, h, col in ((5, 6, RED), (9, 10, BLUE), (13, 4, GREEN)):
        c.rect(x, 16 - h, 3, h, col)


def draw_picture(c):
    c.rect(3, 4, 34, 30, PAPER)
    c.frame(3, 4, 34, 30, INK)
    c.disc(28, 12, 4, YELLOW)
    for i in range(12):
        c.line(6 + i, 31, 16 + i // 2, 16, GREEN)
        c.line(16 + i, 31, 26, 20, GREEN)


def draw_sum(c):
    c.glyph(['##########', '#.........', '.#........', '..#.......', '...#......', '....#.....',
             '...#......', '..#.......', '.#........', '#.........', '##########'], 5, 4, INK)


def draw_average(c):
    c.ring(10, 10, 6, INK, 1.3)
    c.line(4, 16, 16, 4, INK)


def draw_to_top(c):
    c.rect(6, 14, 24, 20, LIGHT)
    c.frame(6, 14, 24, 20, INK)
    c.rect(12, 6, 22, 18, PAPER)
    c.frame(12, 6, 22, 18, INK)


def draw_to_down(c):
    c.rect(12, 6, 22, 18, PAPER)
    c.frame(12, 6, 22, 18, INK)
    c.rect(6, 14, 24, 20, LIGHT)
    c.frame(6, 14, 24, 20, INK)


def draw_band(column, colour):
    """A column or row of the table marked in the colour (red deletes, green inserts)."""
    def draw(c):
        sheet(c)
        if column:
            c.rect(8, 3, 4, 14, colour)
        else:
            c.rect(3, 8, 14, 4, colour)
    return draw


def draw_letter(ch, colour=INK, under=False, strike=False):
    def draw(c):
        letter(c, ch, 5, 3, colour)
        if under:
            c.line(4, 17, 15, 17, colour)
        if strike:
            c.line(3, 9, 16, 9, RED)
    return draw


def draw_upper(c):
    letter(c, 'A', 1, 4, INK)
    arrow(c, 16, 16, 16, 4, BLUE)


def draw_lower(c):
    letter(c, 'a', 1, 4, INK)
    arrow(c, 16, 4, 16, 16, BLUE)


def draw_justify(where):
    def draw(c):
        for k, w in enumerate((14, 10, 14, 8)):
            if where == 'left':
                a = 3
            elif where == 'right':
                a = 17 - w
            else:
                a = 10 - w // 2
            c.line(a, 4 + 4 * k, a + w - 1, 4 + 4 * k, INK)
    return draw


def draw_paragraph(c):
    text_lines(c, [(3, 16), (3, 16), (3, 16), (3, 10)])
    c.glyph(['.###', '####', '.###', '..##', '..##'], 13, 12, BLUE)


def draw_table(c):
    sheet(c)
    c.rect(3, 3, 14, 4, BLUE)


def draw_frame(c):
    sheet(c, step=20)
    c.frame(4, 4, 12, 12, INK)
    c.frame(5, 5, 10, 10, INK)


def draw_color(c):
    c.rect(3, 3, 14, 10, YELLOW)
    c.frame(3, 3, 14, 10, INK)
    c.rect(3, 15, 14, 3, RED)


def draw_txt_color(c):
    letter(c, 'A', 5, 2, INK)
    c.rect(3, 15, 14, 3, RED)


def draw_undo(c):
    c.ring(11, 11, 6, BLUE, 1.6)
    c.rect(2, 11, 10, 8, CLEAR)
    c.glyph(['#####', '.###.', '..#..'], 3, 11, BLUE)


def draw_redo(c):
    c.ring(9, 11, 6, BLUE, 1.6)
    c.rect(9, 11, 10, 8, CLEAR)
    c.glyph(['#####', '.###.', '..#..'], 12, 11, BLUE)


def draw_run(c):
    for j in range(12):
        c.line(6, 4 + j, 6 + min(j, 11 - j), 4 + j, GREEN)


def draw_stop(c):
    c.rect(5, 5, 10, 10, RED)


def draw_by_break(c):
    c.rect(5, 4, 3, 12, RED)
    c.rect(12, 4, 3, 12, RED)


def draw_by_step(c):
    text_lines(c, [(3, 16), (6, 16), (6, 16), (3, 16)])
    arrow(c, 1, 8, 5, 8, BLUE)


def draw_page(direction):
    def draw(c):
        c.rect(8, 4, 24, 32, PAPER)
        c.frame(8, 4, 24, 32, INK)
        y = 20
        if direction in ('prev', 'first'):
            arrow(c, 28, y, 12, y, BLUE)
            if direction == 'first':
                c.line(11, y - 6, 11, y + 6, BLUE)
        else:
            arrow(c, 12, y, 28, y, BLUE)
            if direction == 'last':
                c.line(29, y - 6, 29, y + 6, BLUE)
    return draw


def draw_h_text(c):
    letter(c, 'T', 1, 4, INK)
    letter(c, 'x', 11, 4, INK, 1)


def draw_v_text(c):
    for k in range(3):
        c.glyph(['###', '.#.', '.#.'], 8, 2 + 6 * k, INK)


def draw_rotated(angle):
    def draw(c):
        if angle == 90:
            arrow(c, 10, 17, 10, 3, INK)
        else:
            arrow(c, 10, 3, 10, 17, INK)
        c.line(13, 5, 13, 15, GRID)
    return draw


def draw_cancel(c):
    for d in (-1, 0, 1):
        c.line(4 + d, 4, 15 + d, 15, RED)
        c.line(15 + d, 4, 4 + d, 15, RED)


def draw_ok(c):
    for d in (0, 1):
        c.line(3, 10 + d, 8, 15 + d, GREEN)
        c.line(8, 15 + d, 16, 4 + d, GREEN)


def draw_func(c):
    letter(c, 'f', 3, 3, BLUE)
    letter(c, 'x', 11, 7, INK, 1)


def draw_layer(up):
    def draw(c):
        c.rect(2, 9, 12, 8, LIGHT)
        c.frame(2, 9, 12, 8, INK)
        c.rect(6, 5, 12, 8, PAPER)
        c.frame(6, 5, 12, 8, INK)
        if up:
            arrow(c, 16, 18, 16, 13, BLUE)
        else:
            arrow(c, 16, 13, 16, 18, BLUE)
    return draw


# The border presets of the border box: which edges (left, top, right,
# bottom, inside vertical, inside horizontal) each of the 15 draws.
BORDER_PRESETS = [
    'b', 'bb', 't', 'tb', 'ltrb', 'ltrbvh', 'l', 'r', 'lr', 'vh', 'v', 'h', 'tbh', 'ltrbh', 'ltrbv',
]


def draw_border(edges, size=SMALL):
    def draw(c):
        s = size
        c.rect(2, 2, s - 4, s - 4, PAPER)
        for i in range(2, s - 2, 2):
            c.put(i, s // 2, GRID)
            c.put(s // 2, i, GRID)
        if 'l' in edges:
            c.line(2, 2, 2, s - 3, INK)
        if 't' in edges:
            c.line(2, 2, s - 3, 2, INK)
        if 'r' in edges:
            c.line(s - 3, 2, s - 3, s - 3, INK)
        if 'b' in edges:
            c.line(2, s - 3, s - 3, s - 3, INK)
            if edges.count('b') == 2:
                c.line(2, s - 5, s - 3, s - 5, INK)
        if 'v' in edges:
            c.line(s // 2, 2, s // 2, s - 3, INK)
        if 'h' in edges:
            c.line(2, s // 2, s - 3, s // 2, INK)
    return draw


def draw_border_box(k):
    """The 30 cells of the one-click border box: a line style or edge each."""
    def draw(c):
        c.rect(1, 1, 18, 18, PAPER)
        width = 1 + k % 3
        colour = INK if k < 15 else BLUE
        pattern = (k // 3) % 5
        for x in range(3, 17):
            if pattern == 0 or (pattern == 1 and x % 2) or (pattern == 2 and x % 4 != 3) or \
                    (pattern == 3 and x % 6 not in (3, 5)) or (pattern == 4 and x % 3 == 0):
                c.rect(x, 10 - width // 2, 1, width, colour)
    return draw


def draw_sheetwright(c):
    sheet(c, 2, 2, 36, 36, 7)
    c.rect(3, 3, 34, 6, BLUE)
    c.rect(3, 3, 6, 34, BLUE)
    c.rect(16, 16, 7, 7, YELLOW)
    c.frame(15, 15, 9, 9, INK)


def draw_test(c):
    sheet(c)
    c.ring(13, 13, 4, RED, 1.5)
    c.line(16, 16, 18, 18, RED)


def icons():
    """(id, file name, size, drawing) of every icon, in id order."""
    table = [
        (1000, 'graph', draw_graph), (1001, 'picture', draw_picture), (1002, 'sum', draw_sum),
        (1003, 'average', draw_average), (1004, 'to_top', draw_to_top), (1005, 'to_down', draw_to_down),
        (1006, 'del_col', draw_band(True, RED)), (1007, 'del_line', draw_band(False, RED)),
        (1008, 'ins_col', draw_band(True, GREEN)), (1009, 'ins_line', draw_band(False, GREEN)), (1010, 'bold', draw_letter('B')),
        (1011, 'italic', draw_letter('I', BLUE)), (1012, 'underline', draw_letter('U', under=True)),
        (1013, 'strike', draw_letter('S', strike=True)), (1014, 'upper', draw_upper),
        (1015, 'lower', draw_lower), (1016, 'left', draw_justify('left')),
        (1017, 'center', draw_justify('center')), (1018, 'right', draw_justify('right')),
        (1019, 'paragraph', draw_paragraph), (1020, 'table', draw_table), (1021, 'frame', draw_frame),
        (1022, 'color', draw_color), (1023, 'txt_color', draw_txt_color), (1024, 'undo', draw_undo),
        (1025, 'redo', draw_redo), (1026, 'run', draw_run), (1027, 'stop', draw_stop),
        (1028, 'by_break', draw_by_break), (1029, 'by_step', draw_by_step),
        (1030, 'prev_page', draw_page('prev')), (1031, 'next_page', draw_page('next')),
        (1032, 'first_page', draw_page('first')), (1033, 'last_page', draw_page('last')),
        (1034, 'h_text', draw_h_text), (1035, 'v_text', draw_v_text), (1036, 'text270', draw_rotated(270)),
        (1037, 'text90', draw_rotated(90)), (1038, 'cancel', draw_cancel), (1039, 'ok', draw_ok),
        (1040, 'func', draw_func), (1041, 'layer_up', draw_layer(True)), (1042, 'layer_dn', draw_layer(False)),
    ]
    out = []
    for ident, name, draw in table:
        # The page, picture and layer-order icons are drawn on the large canvas.
        size = BIG if ident in (1001, 1004, 1005, 1030, 1031, 1032, 1033) else SMALL
        out.append((ident, name + '.png', size, draw))
    for k, edges in enumerate(BORDER_PRESETS):
        out.append((1043 + k, 'border%d.png' % (k + 1), SMALL, draw_border(edges)))
    for k in range(30):
        out.append((1058 + k, 'b%02d.png' % k, SMALL, draw_border_box(k)))
    out.append((1088, 'sheetwright.png', BIG, draw_sheetwright))
    out.append((1089, 'test.png', SMALL, draw_test))
    return out


def main():
    if '--cmake' in sys.argv:
        print('  ' + '\n  '.join('%d data/icons/%s' % (i, n) for i, n, _, _ in icons()))
        return
    out = os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    for _, name, size, draw in icons():
        c = Canvas(size)
        draw(c)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
