#!/usr/bin/env python3
"""Draws the drawing editor's pictures as PNG files in instruments/vi_cnvs/icons.

The three 16 x 16 cursors of the editor (cross-hair 680, magnifier 681,
pipette 682), the two blinking point-marker icons (670, 671), the module
icons of the drawing library's windows (803 to 810, and the colour table's
640 on their tabs) and the pictures of the
drawing tab's controls: the colour strip's arrows (600 to 603), the fill
kinds (606 to 608), the tool palette (609 to 624), the named-colour mark
(641), the menu and tool bar commands (650 to 667, 672 to 674) and the
expression box's relative toggle (705, 706); and the object parameter
window's: the line styles (522 to 526), the list commands of its sheet
(535 to 540), its apply tools (542 to 544), the icons of the sheet's rows
(642 to 649, 690, 691), the object tree's kinds (625 to 635, 639), the
view modes and the pane swap (700 to 703) and the one-sub-table check
(707). Run it after
changing a drawing; the PNG files are kept in the tree and embedded as icon
resources of the plug-in. Plain Python, through the framework's canvas.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'platform', 'views', 'tools'))
import draw_stock_icons as stock  # noqa: E402

BLACK, WHITE, GREY, LIGHT = stock.BLACK, stock.WHITE, stock.GREY, stock.LIGHT
RED, BLUE, GREEN, YELLOW = stock.RED, stock.BLUE, stock.GREEN, stock.YELLOW


def cross(c):
    # A thin cross-hair with a white rim, its hot spot at the centre.
    for d in (-1, 1):
        c.line(8 + d, 1, 8 + d, 15, WHITE)
        c.line(1, 8 + d, 15, 8 + d, WHITE)
    c.line(8, 1, 8, 15, BLACK)
    c.line(1, 8, 15, 8, BLACK)
    c.put(8, 8, WHITE)


def magnifier(c):
    c.disc(6.5, 6.5, 5.5, WHITE)
    c.ring(6.5, 6.5, 5.5, BLACK, 1.2)
    c.line(6, 4, 6, 9, BLACK)
    c.line(4, 6, 9, 6, BLACK)
    for i in range(4):
        c.line(10 + i, 11 + i, 11 + i, 11 + i, BLACK)
        c.line(11 + i, 10 + i, 11 + i, 11 + i, BLACK)


def pipette(c):
    c.line(1, 14, 9, 6, BLACK)
    c.line(2, 14, 10, 6, BLACK)
    c.line(1, 13, 9, 5, WHITE)
    c.rect(9, 3, 4, 4, BLACK)
    c.disc(12.5, 3.5, 2.5, BLACK)


def marker(on):
    def draw(c):
        ink = RED if on else WHITE
        c.ring(8, 8, 7, BLACK, 1.0)
        c.ring(8, 8, 6, ink, 2.0)
        c.rect(7, 7, 2, 2, BLACK)
    return draw


def library(c):
    for i, colour in enumerate((BLUE, GREEN, RED)):
        c.rect(2 + 4 * i, 3, 3, 11, colour)
        c.frame(2 + 4 * i, 3, 3, 11, BLACK)
    c.line(1, 14, 14, 14, BLACK)


def item(c):
    stock.page(c)
    c.rect(5, 4, 4, 3, BLUE)
    c.disc(9.5, 10.5, 2.5, RED)


def folder(c):
    stock.folder(c)


def add(c):
    item(c)
    c.rect(9, 9, 6, 2, GREEN)
    c.rect(11, 7, 2, 6, GREEN)


def remove(c):
    item(c)
    c.rect(9, 9, 6, 2, RED)


def drawing(c):
    c.rect(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, BLACK)
    c.rect(3, 3, 5, 5, YELLOW)
    c.frame(3, 3, 5, 5, BLACK)
    c.disc(10.5, 10.5, 3, BLUE)


# --- The drawing tab's controls ---------------------------------------------

def arrow(left, double):
    def draw(c):
        xs = (5, 9) if double else (7,)
        for x0 in xs:
            for i in range(4):
                x = x0 + i if left else x0 + 3 - i
                c.line(x, 8 - i, x, 8 + i, BLACK)
    return draw


def plain_fill(c):
    c.rect(2, 2, 12, 12, BLUE)
    c.frame(2, 2, 12, 12, BLACK)


def pattern_fill(c):
    c.rect(2, 2, 12, 12, WHITE)
    for i in range(0, 24, 3):
        c.line(2 + i - 12, 13, 2 + i, 1, BLUE)
    c.rect(0, 0, 2, 16, stock.CLEAR)
    c.rect(14, 0, 2, 16, stock.CLEAR)
    c.rect(0, 0, 16, 2, stock.CLEAR)
    c.rect(0, 14, 16, 2, stock.CLEAR)
    c.frame(2, 2, 12, 12, BLACK)


def gradient_fill(c):
    for i in range(12):
        v = 40 + i * 18
        c.line(2 + i, 2, 2 + i, 13, (v, v, 255))
    c.frame(2, 2, 12, 12, BLACK)


def select_arrow(c):
    for i in range(9):
        c.line(4, 2 + i, 4 + i, 2 + i, BLACK)
    c.line(7, 10, 10, 14, BLACK)
    c.line(8, 10, 11, 14, BLACK)


def text_tool(c):
    c.rect(3, 2, 10, 2, BLACK)
    c.rect(7, 2, 2, 12, BLACK)
    c.rect(5, 13, 6, 1, BLACK)


def polyline(c):
    c.line(1, 13, 5, 3, BLACK)
    c.line(5, 3, 10, 11, BLACK)
    c.line(10, 11, 14, 2, BLACK)


def line_tool(c):
    c.line(2, 13, 13, 2, BLACK)
    c.line(3, 13, 13, 3, BLACK)


def polygon(c):
    c.line(2, 6, 8, 1, BLACK)
    c.line(8, 1, 14, 7, BLACK)
    c.line(14, 7, 11, 14, BLACK)
    c.line(11, 14, 4, 13, BLACK)
    c.line(4, 13, 2, 6, BLACK)


def box(c):
    c.rect(2, 4, 12, 8, YELLOW)
    c.frame(2, 4, 12, 8, BLACK)


def shadow_box(c):
    c.rect(4, 6, 11, 8, GREY)
    c.rect(1, 3, 11, 8, YELLOW)
    c.frame(1, 3, 11, 8, BLACK)


def rounded_box(c):
    c.rect(2, 4, 12, 8, YELLOW)
    c.line(4, 4, 11, 4, BLACK)
    c.line(4, 11, 11, 11, BLACK)
    c.line(2, 6, 2, 9, BLACK)
    c.line(13, 6, 13, 9, BLACK)
    for x, y in ((3, 5), (12, 5), (3, 10), (12, 10)):
        c.put(x, y, BLACK)
    for x, y in ((2, 4), (13, 4), (2, 11), (13, 11)):
        c.put(x, y, stock.CLEAR)


def ring_tool(c):
    c.ring(7.5, 7.5, 6.0, BLACK, 3.0)
    c.ring(7.5, 7.5, 6.0, YELLOW, 1.0)


def ellipse(c):
    c.disc(7.5, 7.5, 6.0, YELLOW)
    c.ring(7.5, 7.5, 6.0, BLACK, 1.0)


def arc(c):
    c.ring(8.5, 10.5, 7.0, BLACK, 1.0)
    c.rect(0, 10, 16, 6, stock.CLEAR)


def pie(c):
    c.disc(8.5, 10.5, 7.0, YELLOW)
    c.ring(8.5, 10.5, 7.0, BLACK, 1.0)
    c.rect(0, 11, 16, 5, stock.CLEAR)
    c.line(1, 10, 15, 10, BLACK)


def mode(border, fill):
    def draw(c):
        if fill:
            c.rect(2, 2, 12, 12, BLUE)
        if border:
            c.frame(2, 2, 12, 12, BLACK)
            c.frame(3, 3, 10, 10, BLACK)
    return draw


def named_colour(c):
    for i, colour in enumerate((RED, GREEN, BLUE)):
        c.rect(1 + 5 * i, 4, 4, 8, colour)
        c.frame(1 + 5 * i, 4, 4, 8, BLACK)


def colour_table(c):
    c.rect(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, BLACK)
    for i, colour in enumerate((RED, GREEN, BLUE)):
        c.rect(3, 3 + 4 * i, 4, 3, colour)
        c.rect(9, 4 + 4 * i, 4, 1, BLACK)


def show_palette(c):
    c.rect(1, 2, 14, 12, WHITE)
    c.frame(1, 2, 14, 12, BLACK)
    c.rect(3, 4, 4, 4, BLUE)
    c.rect(9, 4, 4, 4, RED)
    c.rect(3, 9, 4, 3, GREEN)
    c.rect(9, 9, 4, 3, YELLOW)


def into_library(c):
    library(c)
    c.line(12, 1, 12, 6, RED)
    for i in range(3):
        c.line(12 - i, 6 - i, 12 + i, 6 - i, RED)


def group(c):
    c.frame(1, 1, 14, 14, GREY)
    c.rect(3, 3, 5, 5, YELLOW)
    c.frame(3, 3, 5, 5, BLACK)
    c.disc(10.5, 10.5, 3, BLUE)


def ungroup(c):
    c.rect(1, 1, 6, 6, YELLOW)
    c.frame(1, 1, 6, 6, BLACK)
    c.disc(11.5, 11.5, 3, BLUE)
    for x in range(8, 15, 2):
        c.put(x, 4, GREY)


def properties(c):
    stock.page(c)
    for y in (4, 7, 10):
        c.line(5, y, 11, y, BLUE)


def delete(c):
    for d in (0, 1):
        c.line(3 + d, 3, 12 + d, 12, RED)
        c.line(12 + d, 3, 3 + d, 12, RED)


def grid(c):
    for y in range(2, 15, 4):
        for x in range(2, 15, 4):
            c.put(x, y, BLACK)


def guides(c):
    for i in range(1, 15, 2):
        c.put(5, i, BLUE)
        c.put(i, 10, BLUE)


def narrow_snap(c):
    c.rect(2, 4, 3, 8, RED)
    c.rect(9, 4, 3, 8, RED)
    c.rect(2, 10, 10, 3, RED)
    c.rect(2, 4, 3, 2, GREY)
    c.rect(9, 4, 3, 2, GREY)


def zoom(c):
    stock.lens(c, 6, 6)


def duplicate(c):
    c.rect(1, 1, 9, 9, YELLOW)
    c.frame(1, 1, 9, 9, BLACK)
    c.rect(6, 6, 9, 9, YELLOW)
    c.frame(6, 6, 9, 9, BLACK)


def ok_mark(c):
    for d in (0, 1):
        c.line(1, 6 + d, 4, 9 + d, GREEN)
        c.line(4, 9 + d, 10, 2 + d, GREEN)


def cancel_mark(c):
    for d in (0, 1):
        c.line(1 + d, 1, 10 + d, 10, RED)
        c.line(10 + d, 1, 1 + d, 10, RED)


def stack(order):
    def draw(c):
        lower, upper = (BLUE, YELLOW)
        c.rect(1, 5, 9, 9, lower if order in ('top', 'up') else YELLOW)
        c.frame(1, 5, 9, 9, BLACK)
        c.rect(6, 1, 9, 9, upper if order in ('top', 'up') else BLUE)
        c.frame(6, 1, 9, 9, BLACK)
        if order in ('up', 'down'):
            y0, d = (7, -1) if order == 'up' else (9, 1)
            for i in range(3):
                c.line(12 - i, y0 + d * (2 - i), 12 + i, y0 + d * (2 - i), RED)
    return draw


def metafile(c):
    stock.page(c)
    c.disc(8, 8, 3, GREEN)
    c.rect(5, 10, 6, 2, BLUE)


def mirror(horizontal):
    def draw(c):
        if horizontal:
            c.line(7, 1, 7, 14, GREY)
            for i in range(5):
                c.line(5 - i, 4 + i, 5, 4 + i, BLUE)
                c.line(9, 4 + i, 9 + i, 4 + i, BLUE)
        else:
            c.line(1, 7, 14, 7, GREY)
            for i in range(5):
                c.line(4 + i, 5 - i, 4 + i, 5, BLUE)
                c.line(4 + i, 9, 4 + i, 9 + i, BLUE)
    return draw


def rotate_left(c):
    c.ring(8.5, 8.5, 5.5, BLUE, 1.5)
    c.rect(9, 0, 7, 8, stock.CLEAR)
    for i in range(4):
        c.line(9 + i, 3 - i, 9 + i, 3 + i, BLUE)


def relative(on):
    def draw(c):
        c.frame(3, 3, 10, 10, BLACK)
        if on:
            c.rect(5, 5, 6, 6, BLUE)
    return draw


def thumbnail_zoom(bigger):
    def draw(c):
        stock.lens(c, 6, 6)
        c.line(4, 6, 8, 6, RED)
        if bigger:
            c.line(6, 4, 6, 8, RED)
    return draw


# --- The object parameter window --------------------------------------------

def line_style(dashes):
    # A horizontal line in the pen style: runs of (drawn, gap) pixels.
    def draw(c):
        x, i = 1, 0
        while x < 15:
            on, gap = dashes[i % len(dashes)]
            c.line(x, 7, min(14, x + on - 1), 7, BLACK)
            c.line(x, 8, min(14, x + on - 1), 8, BLACK)
            x += on + gap
            i += 1
    return draw


def vertex_list(add):
    # A polyline with a marked vertex and a plus or a minus.
    def draw(c):
        c.line(1, 13, 5, 5, BLUE)
        c.line(5, 5, 10, 10, BLUE)
        c.rect(4, 4, 3, 3, BLACK)
        sign(c, add)
    return draw


def sign(c, add):
    colour = GREEN if add else RED
    c.rect(10, 2, 5, 2, colour)
    if add:
        c.rect(11, 0, 2, 6, colour)


def colour_change(add):
    # Two swatches, the change between them, and a plus or a minus.
    def draw(c):
        c.rect(1, 7, 6, 6, RED)
        c.frame(1, 7, 6, 6, BLACK)
        c.rect(8, 9, 6, 6, BLUE)
        c.frame(8, 9, 6, 6, BLACK)
        c.line(4, 5, 9, 5, BLACK)
        sign(c, add)
    return draw


def gradient_colour(add):
    def draw(c):
        for i in range(10):
            v = 30 + i * 22
            c.line(1 + i, 6, 1 + i, 14, (v, v, 255))
        c.frame(1, 6, 10, 9, BLACK)
        sign(c, add)
    return draw


def auto_apply(c):
    # A narrow lightning mark: changes applied on their own.
    for y, x in ((1, 8), (2, 8), (3, 7), (4, 7), (5, 6), (6, 6), (7, 5)):
        c.line(x, y, x + 1, y, YELLOW)
    c.line(5, 8, 10, 8, YELLOW)
    for y, x in ((9, 9), (10, 8), (11, 8), (12, 7), (13, 7), (14, 6)):
        c.line(x, y, x + 1, y, YELLOW)
    c.line(7, 1, 4, 8, BLACK)
    c.line(10, 8, 6, 15, BLACK)


def apply_close(c):
    ok_mark(c)
    c.frame(9, 8, 6, 7, BLACK)
    c.line(11, 11, 13, 11, RED)


def apply_only(c):
    for d in (0, 1):
        c.line(2, 8 + d, 6, 12 + d, GREEN)
        c.line(6, 12 + d, 14, 3 + d, GREEN)


def row_generic(c):
    c.rect(3, 3, 10, 10, LIGHT)
    c.frame(3, 3, 10, 10, GREY)
    c.rect(6, 7, 4, 2, BLACK)


def row_position(c):
    c.frame(3, 4, 11, 8, BLUE)
    c.line(1, 4, 1, 11, BLACK)
    c.line(3, 14, 13, 14, BLACK)


def row_name(c):
    c.frame(1, 4, 14, 8, BLACK)
    c.rect(3, 7, 2, 2, BLACK)
    c.rect(6, 7, 2, 2, BLACK)
    c.rect(9, 7, 2, 2, BLACK)


def row_number(c):
    c.glyph(['.#.', '##.', '.#.', '.#.', '###'], 2, 5, BLACK)
    c.glyph(['##.', '..#', '.#.', '#..', '###'], 6, 5, BLACK)
    c.glyph(['##.', '..#', '.#.', '..#', '##.'], 10, 5, BLACK)


def row_text(c):
    c.glyph(['#####', '..#..', '..#..', '..#..', '..#..', '..#..'], 2, 4, BLACK)
    c.line(9, 9, 14, 9, GREY)
    c.line(9, 12, 14, 12, GREY)


def row_font(c):
    c.glyph(['..#..', '.#.#.', '#...#', '#####', '#...#', '#...#'], 1, 5, BLUE)
    c.glyph(['.#.', '#.#', '###', '#.#'], 10, 7, BLACK)


def row_pattern(c):
    for y in range(2, 14, 2):
        for x in range(2 + (y // 2) % 2, 14, 2):
            c.put(x, y, BLACK)
    c.frame(1, 1, 14, 14, GREY)


def row_cursor(c):
    select_arrow(c)


def row_line_style(c):
    line_style(((3, 2),))(c)
    c.line(1, 11, 14, 11, BLACK)
    c.line(1, 4, 3, 4, BLACK)
    c.line(6, 4, 6, 4, BLACK)
    c.line(9, 4, 11, 4, BLACK)


def row_line_width(c):
    c.line(1, 3, 14, 3, BLACK)
    c.rect(1, 6, 14, 2, BLACK)
    c.rect(1, 10, 14, 4, BLACK)


def frame_kind(c):
    c.rect(2, 3, 12, 10, LIGHT)
    c.line(2, 3, 13, 3, WHITE)
    c.line(2, 3, 2, 12, WHITE)
    c.line(3, 12, 13, 12, GREY)
    c.line(13, 4, 13, 12, GREY)
    c.frame(1, 2, 14, 12, BLACK)


def group_kind(c):
    c.frame(1, 1, 14, 14, GREY)
    c.rect(3, 3, 5, 5, BLUE)
    c.disc(10.5, 10.5, 3, RED)


def view_mode(tree, sheet, preview):
    # The window's panes: the tree and the preview at the left, the sheet.
    def draw(c):
        c.frame(0, 1, 16, 14, BLACK)
        left = 6 if (tree or preview) else 0
        if tree:
            for y in (3, 6, 9):
                c.line(2, y, 4, y, BLUE)
        if preview:
            c.rect(2, 10, 3, 3, RED)
        if left:
            c.line(left, 2, left, 13, GREY)
        if sheet:
            for y in (4, 7, 10):
                c.line(left + 2, y, 13, y, BLACK)
    return draw


def swap_panes(c):
    c.frame(0, 2, 16, 12, BLACK)
    c.line(7, 3, 7, 12, GREY)
    for i in range(3):
        c.line(2 + i, 7 - i, 2 + i, 7 + i, BLUE)
        c.line(13 - i, 7 - i, 13 - i, 7 + i, BLUE)


def one_sub_table(c):
    c.frame(1, 1, 14, 4, BLACK)
    c.frame(4, 6, 11, 4, BLACK)
    c.rect(5, 7, 9, 2, BLUE)
    c.frame(1, 11, 14, 4, GREY)


PICTURES = [
    ('cursor_cross', cross),
    ('cursor_magnifier', magnifier),
    ('cursor_pipette', pipette),
    ('marker_on', marker(True)),
    ('marker_off', marker(False)),
    ('library_library', library),
    ('library_item', item),
    ('library_folder', folder),
    ('library_add', add),
    ('library_remove', remove),
    ('library_drawing', drawing),
    ('library_zoom_in', thumbnail_zoom(True)),
    ('library_zoom_out', thumbnail_zoom(False)),
    ('strip_one_left', arrow(True, False)),
    ('strip_page_left', arrow(True, True)),
    ('strip_one_right', arrow(False, False)),
    ('strip_page_right', arrow(False, True)),
    ('fill_plain', plain_fill),
    ('fill_pattern', pattern_fill),
    ('fill_gradient', gradient_fill),
    ('tool_pipette', pipette),
    ('tool_select', select_arrow),
    ('mode_outline', mode(True, False)),
    ('mode_border_fill', mode(True, True)),
    ('mode_fill', mode(False, True)),
    ('tool_line', line_tool),
    ('tool_box', box),
    ('tool_rounded_box', rounded_box),
    ('tool_shadow_box', shadow_box),
    ('tool_ellipse', ellipse),
    ('tool_ring', ring_tool),
    ('tool_pie', pie),
    ('tool_arc', arc),
    ('tool_polyline', polyline),
    ('tool_polygon', polygon),
    ('tool_text', text_tool),
    ('colour_named', named_colour),
    ('colour_table', colour_table),
    ('cmd_palette', show_palette),
    ('cmd_into_library', into_library),
    ('cmd_group', group),
    ('cmd_ungroup', ungroup),
    ('cmd_properties', properties),
    ('cmd_delete', delete),
    ('cmd_grid', grid),
    ('cmd_guides', guides),
    ('cmd_snap', narrow_snap),
    ('cmd_zoom', zoom),
    ('cmd_duplicate', duplicate),
    ('cmd_cancel', cancel_mark),
    ('cmd_ok', ok_mark),
    ('cmd_top', stack('top')),
    ('cmd_bottom', stack('bottom')),
    ('cmd_up', stack('up')),
    ('cmd_down', stack('down')),
    ('cmd_metafile', metafile),
    ('cmd_mirror_h', mirror(True)),
    ('cmd_mirror_v', mirror(False)),
    ('cmd_rotate_left', rotate_left),
    ('expr_absolute', relative(False)),
    ('expr_relative', relative(True)),
    ('style_solid', line_style(((14, 0),))),
    ('style_dash', line_style(((4, 2),))),
    ('style_dot', line_style(((1, 2),))),
    ('style_dash_dot', line_style(((4, 2), (1, 2)))),
    ('style_dash_dot_dot', line_style(((4, 2), (1, 2), (1, 2)))),
    ('list_add_vertex', vertex_list(True)),
    ('list_delete_vertex', vertex_list(False)),
    ('list_add_colour_change', colour_change(True)),
    ('list_delete_colour_change', colour_change(False)),
    ('list_add_gradient_colour', gradient_colour(True)),
    ('list_delete_gradient_colour', gradient_colour(False)),
    ('param_auto_apply', auto_apply),
    ('param_apply_close', apply_close),
    ('param_apply', apply_only),
    ('row_generic', row_generic),
    ('row_position', row_position),
    ('row_name', row_name),
    ('row_number', row_number),
    ('row_text', row_text),
    ('row_font', row_font),
    ('row_pattern', row_pattern),
    ('row_cursor', row_cursor),
    ('row_line_style', row_line_style),
    ('row_line_width', row_line_width),
    ('kind_frame', frame_kind),
    ('kind_group', group_kind),
    ('view_all', view_mode(True, True, True)),
    ('view_tree_sheet', view_mode(True, True, False)),
    ('view_sheet', view_mode(False, True, False)),
    ('view_swap', swap_panes),
    ('sheet_one_sub_table', one_sub_table),
]


def main():
    out = os.path.join(HERE, '..', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES:
        c = stock.Canvas(16)
        draw(c)
        with open(os.path.join(out, name + '.png'), 'wb') as f:
            f.write(c.png())


if __name__ == '__main__':
    main()
