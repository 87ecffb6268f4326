#!/usr/bin/env python3
"""Draws the built-in pictures of the surface effects library (vi_solidkit).

Run it after changing a drawing; the PNG files are kept in the tree, in the
library's pictures/ folder, and become its "JPEGBINARY" resources when it
is built (stored as JPEG): 101 to 105, the fluid poster's five quad
textures (128 x 128, soft light on black: a glow, rings, a swirl, streaks
and a cloud), 113, the metaballs' sphere map (a sky and a floor seen in a
ball), 106, the water's sphere map (a blue sky over a darker sea), and 111
and 112, the flag and its mask (three stripes with a disc, and a swallow-
tailed outline: white keeps the flag, black cuts it away). The palette pictures are rendered by
tools/render_thumbnails.sh. The noise comes from fixed seeds, so the files
are the same every run.
"""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'particle_textures', os.path.join(HERE, '..', '..', 'vi_particles', 'tools', 'draw_textures.py'))
particles = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(particles)

SIZE = 128


def picture(shade):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            u = (x + 0.5) / SIZE * 2 - 1
            v = (y + 0.5) / SIZE * 2 - 1
            r, g, b = shade(u, v)
            row.append((particles.clamp(r * 255), particles.clamp(g * 255), particles.clamp(b * 255)))
        rows.append(row)
    return rows


def edge(u, v):
    """1 inside, falling to 0 at the picture's border."""
    return max(0.0, 1 - max(abs(u), abs(v))) ** 0.5


def glow(u, v):
    k = particles.falloff(math.hypot(u, v), 2.0)
    return (k, k * 0.9, k * 0.8)


def rings(u, v):
    d = math.hypot(u, v)
    k = (0.5 + 0.5 * math.cos(d * 14)) * particles.falloff(d, 1.0)
    return (k * 0.7, k * 0.9, k)


def swirl(u, v):
    d = math.hypot(u, v)
    a = math.atan2(v, u)
    k = (0.5 + 0.5 * math.sin(a * 3 + d * 9)) * particles.falloff(d, 1.2)
    return (k, k * 0.6, k * 0.9)


def streaks(u, v):
    k = (0.5 + 0.5 * math.sin(u * 11 + math.sin(v * 5) * 2)) * edge(u, v)
    return (k * 0.8, k, k * 0.7)


_NOISE = particles.Noise(105, 7)


def cloud(u, v):
    k = _NOISE.at((u + 1) / 2, (v + 1) / 2) * edge(u, v)
    return (k, k, k)


def sphere_map(u, v):
    """A reflection of a bright sky over a dark floor, seen in a ball."""
    d = math.hypot(u, v)
    if d > 1:
        return (0, 0, 0)
    sky = 0.55 + 0.45 * max(0.0, -v)
    ground = 0.15 + 0.1 * max(0.0, v)
    k = sky if v < 0.1 else ground
    highlight = particles.falloff(math.hypot(u + 0.35, v + 0.45) * 3, 2.0)
    return (min(1.0, k * 0.8 + highlight), min(1.0, k * 0.85 + highlight), min(1.0, k + highlight))


def water_map(u, v):
    """A reflection of a blue sky with a sun over a darker sea."""
    d = math.hypot(u, v)
    if d > 1:
        return (0, 0, 0)
    sky = 0.5 + 0.5 * max(0.0, -v)
    if v < 0.05:
        r, g, b = 0.35 * sky, 0.6 * sky, 0.95 * sky
    else:
        r, g, b = 0.05, 0.2 + 0.1 * v, 0.3 + 0.15 * v
    sun = particles.falloff(math.hypot(u - 0.3, v + 0.5) * 4, 2.0)
    return (min(1.0, r + sun), min(1.0, g + sun), min(1.0, b + sun * 0.8))


def flag(u, v):
    """Three stripes, white, red and blue, with a yellow disc near the pole."""
    if v < -1 / 3:
        colour = (0.95, 0.95, 0.95)
    elif v < 1 / 3:
        colour = (0.8, 0.1, 0.12)
    else:
        colour = (0.1, 0.2, 0.65)
    if math.hypot((u + 0.45) * 1.2, v) < 0.38:
        colour = (0.98, 0.8, 0.15)
    return colour


def flag_mask(u, v):
    """The flag's outline: a swallow tail cut into the fly (u near 1)."""
    tail = 0.45 + 0.55 * abs(v)
    k = 1.0 if u < tail else 0.0
    return (k, k, k)


PICTURES = {101: glow, 102: rings, 103: swirl, 104: streaks, 105: cloud, 106: water_map,
            111: flag, 112: flag_mask, 113: sphere_map}


def main():
    out = os.path.join(HERE, '..', 'pictures')
    os.makedirs(out, exist_ok=True)
    for number, shade in PICTURES.items():
        with open(os.path.join(out, 'picture%d.png' % number), 'wb') as f:
            f.write(particles.png(picture(shade), SIZE, SIZE))


if __name__ == '__main__':
    main()
