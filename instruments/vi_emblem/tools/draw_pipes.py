#!/usr/bin/env python3
"""Draws the fourteen pictures of the pipe's palette page as GIF files.

Run it after changing a drawing; the files are kept in ../pictures as
pipeNNN.gif, NNN the resource id (101 to 114) under which the library
embeds them. Horizontal pipes are 75 x 15, vertical ones 15 x 75. Entries
0 to 3 are shaded pipes flowing right, left, up and down, 4 to 7 the same
drawn with lines, 8 to 11 flat, 12 and 13 shaded pipes without a direction.
The GIF writer is our own: a 16-colour palette and LZW codes that never
grow past five bits (a clear code every twelve pixels).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'pictures')

# Colours as (r, g, b); the pipe's default run and stop colours.
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RUN = (0, 255, 255)
STOP = (0, 127, 127)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def across_colour(k, n, base, top, bottom):
    """The shaded tube's colour k of n across it."""
    third = n // 3
    if k < third:
        return mix(base, top, k / max(1, third - 1))
    if k < 2 * third:
        return mix(top, base, (k - third) / max(1, third - 1))
    return mix(base, bottom, (k - 2 * third) / max(1, n - 2 * third - 1))


def draw(index):
    vertical = index in (2, 3, 6, 7, 10, 11, 13)
    style = 'shaded' if index >= 12 else ('shaded', 'line', 'flat')[index // 4]
    directed = index < 12
    length, width = 75, 15
    rows = [[WHITE] * length for _ in range(width)]  # [across][along]
    step = 10
    for a in range(length):
        flowing = directed and (a // step) % 3 != 0
        base = STOP if flowing else RUN
        for k in range(width):
            if style == 'shaded':
                c = across_colour(k, width, base, WHITE, BLACK)
            elif k in (0, width - 1):
                c = BLACK
            elif style == 'line' and k == width - 3:
                c = BLACK
            elif style == 'line' and k in (width // 4 - 2, width // 4, width // 4 + 3):
                c = WHITE
            else:
                c = base
            rows[k][a] = c
    if vertical:
        pixels = [[rows[x][y] for x in range(width)] for y in range(length)]
        w, h = width, length
    else:
        pixels = rows
        w, h = length, width
    return w, h, pixels


def lzw_codes(indices):
    clear, end = 16, 17
    codes = []
    for i in range(0, len(indices), 12):
        codes.append(clear)
        codes.extend(indices[i:i + 12])
    codes.append(end)
    out = bytearray()
    acc = bits = 0
    for c in codes:
        acc |= c << bits
        bits += 5
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(w, h, pixels):
    palette = []
    for row in pixels:
        for c in row:
            if c not in palette:
                palette.append(c)
    assert len(palette) <= 16, len(palette)
    palette += [BLACK] * (16 - len(palette))
    indices = [palette.index(c) for row in pixels for c in row]
    data = lzw_codes(indices)
    blocks = b''.join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return (b'GIF87a' + struct.pack('<HHBBB', w, h, 0xF3, 0, 0) + b''.join(bytes(c) for c in palette) +
            b',' + struct.pack('<HHHHB', 0, 0, w, h, 0) + bytes([4]) + blocks + b'\x00;')


def main():
    os.makedirs(OUT, exist_ok=True)
    for i in range(14):
        w, h, pixels = draw(i)
        with open(os.path.join(OUT, 'pipe%d.gif' % (101 + i)), 'wb') as f:
            f.write(gif(w, h, pixels))


if __name__ == '__main__':
    main()
