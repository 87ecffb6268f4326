#!/usr/bin/env python3
"""Draws the drawing library's icons as PNG files
(dataviews/dv_sketch/data/icons): the DataView icon, the tools and fill
modes, the status bar's modes, the rulers' buttons, the point menu, the
zoom pop-up, the tool box's own buttons, the colour band's buttons and
the line kinds of the dialogs' lists, the page setup dialog's
orientation pictures and the dialogs' window icons.

Run it after changing a drawing; the PNG files are kept in the tree and
become icon resources of the dv_sketch library when it is built (its
CMakeLists.txt gives each file its number).
The canvas comes from the framework's stock icon drawing tool.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'platform', 'views', 'tools'))
from draw_stock_icons import write_icons  # noqa: E402

INK = (0, 0, 0)
PAPER = (255, 255, 255)
SHADOW = (128, 128, 128)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)


def draw_sketch(c):
    # A sheet with its shadow, a filled ellipse, a box and a line across.
    c.rect(3, 3, 12, 12, SHADOW)
    c.rect(1, 1, 12, 12, PAPER)
    c.frame(1, 1, 12, 12, INK)
    c.disc(5.5, 5.5, 2.6, YELLOW)
    c.ring(5.5, 5.5, 2.6, RED)
    c.frame(7, 7, 5, 4, BLUE)
    c.line(2, 11, 11, 2, INK)


GREY = (128, 128, 128)
DARK_RED = (128, 0, 0)


def draw_pointer(c):
    # An arrow pointing up and left.
    for j in range(10):
        c.line(3, 2 + j, 3 + j // 2 + (j > 6), 2 + j, INK)
    c.line(3, 2, 9, 8, INK)
    c.line(6, 10, 9, 14, INK)
    c.line(7, 10, 10, 14, INK)


def draw_line(c):
    c.line(2, 13, 13, 2, INK)


def draw_rectangle(c):
    c.frame(1, 4, 14, 9, INK)


def draw_square(c):
    c.frame(3, 3, 10, 10, INK)


def draw_round_rect(c):
    c.frame(1, 4, 14, 9, INK)
    for x, y in ((1, 4), (14, 4), (1, 12), (14, 12)):
        c.put(x, y, (0, 0, 0, 0))


def draw_shadow_frame(c):
    c.rect(3, 5, 12, 9, GREY)
    c.rect(1, 3, 12, 9, PAPER)
    c.frame(1, 3, 12, 9, INK)


def draw_ellipse(c):
    for j in range(16):
        for i in range(16):
            d = ((i + 0.5 - 8) / 7) ** 2 + ((j + 0.5 - 8) / 4.5) ** 2
            if 0.75 <= d <= 1.0:
                c.put(i, j, INK)


def draw_circle(c):
    c.ring(8, 8, 6.5, INK)


def draw_sector(c):
    c.ring(8, 8, 6.5, INK)
    c.line(8, 8, 14, 8, INK)
    c.line(8, 8, 8, 2, INK)
    c.rect(1, 9, 14, 7, (0, 0, 0, 0))
    c.rect(1, 1, 7, 8, (0, 0, 0, 0))


def draw_arc(c):
    c.ring(8, 8, 6.5, INK)
    c.rect(1, 9, 14, 7, (0, 0, 0, 0))
    c.rect(1, 1, 7, 8, (0, 0, 0, 0))


def draw_polyline(c):
    c.line(1, 13, 5, 3, INK)
    c.line(5, 3, 10, 12, INK)
    c.line(10, 12, 14, 2, INK)


def draw_bezier(c):
    pts = []
    for k in range(41):
        t = k / 40
        x = (1 - t) ** 3 * 1 + 3 * (1 - t) ** 2 * t * 4 + 3 * (1 - t) * t * t * 11 + t ** 3 * 14
        y = (1 - t) ** 3 * 13 + 3 * (1 - t) ** 2 * t * -4 + 3 * (1 - t) * t * t * 20 + t ** 3 * 2
        pts.append((round(x), round(y)))
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, INK)


def draw_polygon(c):
    pts = [(2, 12), (4, 3), (10, 2), (14, 8), (9, 14), (2, 12)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, INK)


def draw_ngon(c):
    pts = [(8, 1), (14, 5), (12, 13), (4, 13), (2, 5), (8, 1)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, INK)


def draw_text(c):
    c.rect(3, 2, 10, 2, INK)
    c.rect(7, 2, 2, 12, INK)


def draw_fill_only(c):
    c.rect(2, 3, 12, 10, BLUE)


def draw_fill_and_outline(c):
    c.rect(2, 3, 12, 10, BLUE)
    c.frame(2, 3, 12, 10, INK)


def draw_outline_only(c):
    c.frame(2, 3, 12, 10, INK)


def draw_move(c):
    # Arrows in the four directions.
    c.line(8, 1, 8, 14, INK)
    c.line(1, 8, 14, 8, INK)
    for d in (1, 2):
        c.line(8 - d, 1 + d, 8 + d, 1 + d, INK)
        c.line(8 - d, 14 - d, 8 + d, 14 - d, INK)
        c.line(1 + d, 8 - d, 1 + d, 8 + d, INK)
        c.line(14 - d, 8 - d, 14 - d, 8 + d, INK)


def draw_zoom(c):
    c.ring(6, 6, 4.5, INK)
    c.line(9, 9, 14, 14, INK)
    c.line(10, 9, 14, 13, INK)


def draw_origin(c):
    c.line(8, 2, 8, 13, DARK_RED)
    c.line(2, 8, 13, 8, DARK_RED)
    c.ring(8, 8, 3, INK)


def draw_arrow(direction):
    def draw(c):
        if direction in ('right', 'left'):
            c.line(2, 8, 13, 8, INK)
            tip, back = (13, -1) if direction == 'right' else (2, 1)
            for d in (1, 2, 3):
                c.line(tip + back * d, 8 - d, tip + back * d, 8 + d, INK)
        else:
            c.line(8, 2, 8, 13, INK)
            tip, back = (13, -1) if direction == 'down' else (2, 1)
            for d in (1, 2, 3):
                c.line(8 - d, tip + back * d, 8 + d, tip + back * d, INK)
    return draw


GREEN = (0, 128, 0)


def draw_point_insert(c):
    # A polyline with a new point (a filled square) on its middle edge.
    c.line(1, 13, 6, 4, INK)
    c.line(6, 4, 14, 9, INK)
    c.rect(8, 4, 4, 4, RED)


def point_curve(symmetric):
    def draw(c):
        # A curve through an anchor with its two control arms.
        c.line(1, 12, 5, 8, INK)
        c.line(5, 8, 10, 8, INK)
        c.line(10, 8, 14, 12, INK)
        c.rect(7, 7, 3, 3, RED)
        left = 2 if symmetric else 4
        c.line(left, 8, 14 - left if symmetric else 14, 8, BLUE)
        c.rect(left - 1, 7, 2, 2, BLUE)
        c.rect((14 - left if symmetric else 14) - 1, 7, 2, 2, BLUE)
    return draw


def point_join(continuous):
    def draw(c):
        c.rect(7, 7, 3, 3, RED)
        if continuous:
            c.line(1, 12, 8, 5, INK)
            c.line(8, 5, 14, 12, INK)
        else:
            c.line(1, 3, 8, 8, INK)
            c.line(8, 8, 14, 3, INK)
    return draw


def draw_fit_page(c):
    c.frame(3, 1, 10, 14, INK)
    c.line(1, 8, 5, 8, BLUE)
    c.line(11, 8, 15, 8, BLUE)


def zoom_sign(plus):
    def draw(c):
        c.ring(6, 6, 4.5, INK)
        c.line(9, 9, 14, 14, INK)
        c.line(4, 6, 8, 6, INK)
        if plus:
            c.line(6, 4, 6, 8, INK)
    return draw


def draw_scale_entry(c):
    c.ring(6, 6, 4.5, INK)
    c.line(9, 9, 14, 14, INK)
    c.glyph(['#.#', '#.#', '#.#'], 4, 5, RED)


def draw_colours(c):
    c.rect(1, 1, 7, 7, RED)
    c.rect(8, 1, 7, 7, GREEN)
    c.rect(1, 8, 7, 7, BLUE)
    c.rect(8, 8, 7, 7, YELLOW)
    c.frame(1, 1, 14, 14, INK)


def draw_page_setup(c):
    c.frame(3, 1, 10, 14, INK)
    c.frame(5, 3, 6, 10, GREY)


def draw_font(c):
    c.glyph(['..#..', '.#.#.', '#...#', '#####', '#...#', '#...#'], 2, 3, INK)
    c.glyph(['.##', '#.#', '.##'], 10, 6, BLUE)


def draw_tool_place(c):
    c.frame(1, 1, 5, 14, INK)
    c.frame(9, 3, 6, 8, INK)
    c.line(6, 8, 9, 8, BLUE)


def band_arrow(step, left):
    def draw(c):
        tips = (5, 9) if step == 2 else (7,)
        for tip in tips:
            for d in range(4):
                x = tip + d if left else 15 - tip - d
                c.line(x, 8 - d, x, 8 + d, INK)
    return draw


def line_kind(pattern):
    """A line across the icon, its pixels on where the pattern has '#'."""
    def draw(c):
        for x in range(1, 15):
            if pattern[(x - 1) % len(pattern)] == '#':
                c.put(x, 7, INK)
                c.put(x, 8, INK)
    return draw


def page_orientation(landscape):
    """A sheet with a turned-down corner and lines of text, upright or lying."""
    def draw(c):
        w, h = (28, 20) if landscape else (20, 28)
        x, y = (32 - w) // 2, (32 - h) // 2
        c.rect(x + 2, y + 2, w, h, GREY)
        c.rect(x, y, w, h, PAPER)
        c.frame(x, y, w, h, INK)
        for d in range(6):
            c.line(x + w - 6 + d, y, x + w - 1, y + 5 - d, GREY)
        c.line(x + w - 6, y, x + w - 6, y + 5, INK)
        c.line(x + w - 6, y + 5, x + w - 1, y + 5, INK)
        for row in range(y + 8, y + h - 3, 3):
            c.line(x + 3, row, x + w - 4, row, BLUE)
    return draw


def draw_units(c):
    """A ruler with its marks."""
    c.rect(1, 5, 14, 6, YELLOW)
    c.frame(1, 5, 14, 6, INK)
    for x in range(3, 14, 2):
        c.line(x, 5, x, 7 if x % 4 == 1 else 6, INK)


def draw_grid(c):
    """Dots of a grid."""
    for y in range(2, 15, 4):
        for x in range(2, 15, 4):
            c.put(x, y, INK)
            c.put(x + 1, y, BLUE)


def draw_print(c):
    """A printer with a sheet coming out."""
    c.rect(4, 1, 8, 5, PAPER)
    c.frame(4, 1, 8, 5, INK)
    c.rect(1, 6, 14, 6, GREY)
    c.frame(1, 6, 14, 6, INK)
    c.put(12, 8, GREEN)
    c.rect(4, 12, 8, 3, PAPER)
    c.frame(4, 12, 8, 3, INK)


def draw_object(c):
    """A shape with its handles."""
    c.rect(3, 3, 10, 10, BLUE)
    c.frame(3, 3, 10, 10, INK)
    for x, y in ((1, 1), (13, 1), (1, 13), (13, 13)):
        c.rect(x, y, 2, 2, INK)


# The orientation pictures of the page setup dialog, 32 x 32.
LARGE_DRAWINGS = {
    'page_portrait.png': page_orientation(False),
    'page_landscape.png': page_orientation(True),
}


DRAWINGS = {
    'sketch.png': draw_sketch,
    'pointer.png': draw_pointer,
    'line.png': draw_line,
    'rectangle.png': draw_rectangle,
    'square.png': draw_square,
    'round_rect.png': draw_round_rect,
    'shadow_frame.png': draw_shadow_frame,
    'ellipse.png': draw_ellipse,
    'circle.png': draw_circle,
    'sector.png': draw_sector,
    'arc.png': draw_arc,
    'polyline.png': draw_polyline,
    'polygon.png': draw_polygon,
    'ngon.png': draw_ngon,
    'bezier.png': draw_bezier,
    'text.png': draw_text,
    'fill_only.png': draw_fill_only,
    'fill_outline.png': draw_fill_and_outline,
    'outline_only.png': draw_outline_only,
    'mode_move.png': draw_move,
    'mode_zoom.png': draw_zoom,
    'origin.png': draw_origin,
    'axis_right.png': draw_arrow('right'),
    'axis_left.png': draw_arrow('left'),
    'axis_down.png': draw_arrow('down'),
    'axis_up.png': draw_arrow('up'),
    'point_insert.png': draw_point_insert,
    'point_asymmetric.png': point_curve(False),
    'point_symmetric.png': point_curve(True),
    'point_continuous.png': point_join(True),
    'point_broken.png': point_join(False),
    'zoom_fit.png': draw_fit_page,
    'zoom_out.png': zoom_sign(False),
    'zoom_in.png': zoom_sign(True),
    'zoom_entry.png': draw_scale_entry,
    'colours.png': draw_colours,
    'page_setup.png': draw_page_setup,
    'font.png': draw_font,
    'tool_place.png': draw_tool_place,
    'band_left.png': band_arrow(1, True),
    'band_page_left.png': band_arrow(2, True),
    'band_right.png': band_arrow(1, False),
    'band_page_right.png': band_arrow(2, False),
    'line_solid.png': line_kind('#'),
    'line_dot.png': line_kind('#.'),
    'line_dash.png': line_kind('####..'),
    'line_dash_dot.png': line_kind('####..#..'),
    'line_dash_dot_dot.png': line_kind('###..#..#..'),
    'window_units.png': draw_units,
    'window_grid.png': draw_grid,
    'window_print.png': draw_print,
    'window_object.png': draw_object,
}


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    write_icons(out, DRAWINGS)
    write_icons(out, LARGE_DRAWINGS, size=32)
