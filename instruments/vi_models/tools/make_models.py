#!/usr/bin/env python3
"""Builds the library's built-in models as Wavefront OBJ and MTL texts.

Each model is put together from simple solids (solids of revolution about
an axis, boxes and tubes between two points), written with texture
coordinates and without normals (the instruments compute them), CR LF line
ends and "mtllib" naming the material library's file name. The library
stores the texts as "OBJBINARY" resources (CMakeLists.txt).

The models are laid out in the frame the instruments see after Unitize:
every model's bounding box is centred on the origin and its largest side
is exactly 2, so the pivots and the axes that the animations turn about
fall where the instruments expect them (see the check at the end). The
texts store the coordinates halved, so that each model fits a box of about
1 x 1 x 1.

  valve01  the hand-wheel valve: groups Body, Handle; the wheel and its
           spindle turn about the y axis through x = z = 0; the pipe's axis
           lies at y = -0.24.
  valve02  the lever valve: Body, Handle0 (stem and lever), Handle1 (the
           grip); the lever turns about the vertical axis through x = 0,
           z = 0.31; the pipe's axis lies at y = -0.255, z = 0.3.
  valve03  the valve with an actuator: Body, Engine; the pipe's axis lies
           at y = -0.38.

Run it after changing a model; the texts are kept in the tree:
  instruments/vi_models/tools/make_models.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'models')
SEGMENTS = 24


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n)


class Part:
    """One closed solid: vertices with texture coordinates and triangles
    (or quads) wound counter-clockwise seen from outside."""

    def __init__(self):
        self.v = []
        self.vt = []
        self.faces = []

    def position(self, p):
        self.v.append(p)
        return len(self.v) - 1

    def texture(self, t):
        self.vt.append(t)
        return len(self.vt) - 1

    def point(self, p, t):
        return (self.position(p), self.texture(t))

    def volume(self):
        total = 0.0
        for f in self.faces:
            for k in range(1, len(f) - 1):
                a, b, c = self.v[f[0][0]], self.v[f[k][0]], self.v[f[k + 1][0]]
                total += dot(a, cross(b, c)) / 6.0
        return total


def lathe(profile, centre, axis, segments=SEGMENTS, quads=False, phase=0.0):
    """The solid swept by the profile [(radius, height), ...] about the
    axis through centre; the profile runs counter-clockwise in the
    (radius, height) half-plane (up the outside), so the faces look out."""
    a = unit(axis)
    helper = (1.0, 0.0, 0.0) if abs(a[0]) < 0.9 else (0.0, 1.0, 0.0)
    u = unit(cross(helper, a))
    if dot(cross(u, a), cross(u, a)) < 1e-12:
        raise ValueError('axis')
    w = cross(u, a)
    part = Part()
    rows = []
    # One position a point of the profile and step round (the seam's and
    # an axis point's shared, so that the normals are smoothed across
    # them), one texture coordinate a corner.
    for i, (r, h) in enumerate(profile):
        row = []
        shared = None
        for j in range(segments + 1):
            t = phase + 2.0 * math.pi * j / segments
            p = add(centre, add(mul(a, h), add(mul(u, r * math.cos(t)), mul(w, r * math.sin(t)))))
            if r < 1e-9:
                if shared is None:
                    shared = part.position(p)
                vi = shared
            elif j == segments:
                vi = row[0][0]
            else:
                vi = part.position(p)
            row.append((vi, part.texture((j / segments, i / (len(profile) - 1)))))
        rows.append(row)
    for i in range(len(profile) - 1):
        for j in range(segments):
            p00, p10 = rows[i][j], rows[i + 1][j]
            p01, p11 = rows[i][j + 1], rows[i + 1][j + 1]
            lower = profile[i][0] < 1e-9
            upper = profile[i + 1][0] < 1e-9
            if quads and not lower and not upper:
                part.faces.append((p00, p10, p11, p01))
                continue
            if not upper:
                part.faces.append((p00, p10, p11))
            if not lower:
                part.faces.append((p00, p11, p01))
    return part


def cylinder(r, h0, h1, centre, axis, segments=SEGMENTS, quads=False, phase=0.0):
    return lathe([(0.0, h0), (r, h0), (r, h1), (0.0, h1)], centre, axis, segments, quads, phase)


def tube(a, b, r, segments=12):
    """A closed cylinder of radius r from point a to point b."""
    d = sub(b, a)
    length = math.sqrt(dot(d, d))
    return cylinder(r, 0.0, length, a, d, segments)


def sphere(r, centre, axis=(0.0, 1.0, 0.0), rows=12, segments=SEGMENTS, squash=1.0):
    profile = []
    for i in range(rows + 1):
        phi = -math.pi / 2 + math.pi * i / rows
        profile.append((max(0.0, r * math.cos(phi)), r * squash * math.sin(phi)))
    profile[0] = (0.0, profile[0][1])
    profile[-1] = (0.0, profile[-1][1])
    return lathe(profile, centre, axis, segments)


def torus(big, small, centre, rows=10, segments=SEGMENTS):
    profile = []
    for i in range(rows + 1):
        phi = -math.pi / 2 + 2.0 * math.pi * i / rows
        profile.append((big + small * math.cos(phi), small * math.sin(phi)))
    return lathe(profile, centre, (0.0, 1.0, 0.0), segments)


def box(lo, hi, quads=False):
    part = Part()
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    sides = [
        [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],  # +z
        [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)],  # -z
        [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)],  # +x
        [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],  # -x
        [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)],  # +y
        [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],  # -y
    ]
    corners = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    for side in sides:
        ids = [part.point(p, t) for p, t in zip(side, corners)]
        if quads:
            part.faces.append(tuple(ids))
        else:
            part.faces.append((ids[0], ids[1], ids[2]))
            part.faces.append((ids[0], ids[2], ids[3]))
    return part


def rotated(part, degrees, axis):
    """The part turned about the axis through the origin (right-handed)."""
    a = unit(axis)
    t = math.radians(degrees)
    c, si = math.cos(t), math.sin(t)

    def turn(p):
        return add(add(mul(p, c), mul(cross(a, p), si)), mul(a, dot(a, p) * (1 - c)))
    part.v = [turn(p) for p in part.v]
    return part


def moved(part, offset):
    part.v = [add(p, offset) for p in part.v]
    return part


class Model:
    def __init__(self, name):
        self.name = name
        self.groups = []  # (group, material, [parts])
        self.materials = []  # (name, ambient, diffuse, specular, shininess)

    def group(self, name, material, parts):
        for p in parts:
            if p.volume() <= 0.0:
                raise ValueError('%s: a part of %s faces inwards' % (self.name, name))
        self.groups.append((name, material, parts))

    def material(self, name, ambient, diffuse, specular, shininess, alpha=None):
        self.materials.append((name, ambient, diffuse, specular, shininess, alpha))

    def bounds(self):
        pts = [p for _, _, parts in self.groups for part in parts for p in part.v]
        lo = tuple(min(p[k] for p in pts) for k in range(3))
        hi = tuple(max(p[k] for p in pts) for k in range(3))
        return lo, hi

    def settle(self):
        # A model laid out a hair off (less than a hundredth) is moved and
        # scaled onto the unit box here, so that Unitize leaves it as
        # written; its pivots move by as little.
        lo, hi = self.bounds()
        c = tuple((lo[k] + hi[k]) / 2 for k in range(3))
        f = 2.0 / max(hi[k] - lo[k] for k in range(3))
        if max(abs(x) for x in c) > 0.01 or abs(f - 1.0) > 0.01:
            return
        for _, _, parts in self.groups:
            for part in parts:
                part.v = [mul(sub(p, c), f) for p in part.v]

    def check_unitized(self):
        # Centred on the origin with its largest side 2: Unitize leaves it.
        self.settle()
        lo, hi = self.bounds()
        for k in range(3):
            if abs(lo[k] + hi[k]) > 1e-6:
                raise ValueError('%s: not centred on axis %d (%g, %g)' % (self.name, k, lo[k], hi[k]))
        if abs(max(hi[k] - lo[k] for k in range(3)) - 2.0) > 1e-6:
            raise ValueError('%s: the largest side is not 2' % self.name)

    def write(self):
        self.check_unitized()
        os.makedirs(OUT, exist_ok=True)
        lines = ['# %s, made by tools/make_models.py' % self.name, 'mtllib %s.mtl' % self.name]
        vbase = tbase = 1
        for group, material, parts in self.groups:
            lines.append('g %s' % group)
            lines.append('usemtl %s' % material)
            for part in parts:
                for p in part.v:
                    # Stored halved: the model fits a box of about 1 x 1 x 1.
                    lines.append('v %.5f %.5f %.5f' % (p[0] * 0.5, p[1] * 0.5, p[2] * 0.5))
                for t in part.vt:
                    lines.append('vt %.5f %.5f' % t)
                for f in part.faces:
                    lines.append('f ' + ' '.join('%d/%d' % (vbase + v, tbase + t) for v, t in f))
                vbase += len(part.v)
                tbase += len(part.vt)
        with open(os.path.join(OUT, self.name + '.obj'), 'w', newline='') as out:
            out.write('\r\n'.join(lines) + '\r\n')
        mtl = ['# %s, made by tools/make_models.py' % self.name]
        for name, ka, kd, ks, ns, alpha in self.materials:
            mtl += ['newmtl %s' % name,
                    'Ka %.3f %.3f %.3f' % ka,
                    'Kd %.3f %.3f %.3f' % kd,
                    'Ks %.3f %.3f %.3f' % ks,
                    'Ns %.1f' % ns]
            if alpha is not None:
                mtl += ['d %.2f' % alpha, 'illum 2']
        with open(os.path.join(OUT, self.name + '.mtl'), 'w', newline='') as out:
            out.write('\r\n'.join(mtl) + '\r\n')


GREY = ((0.15, 0.15, 0.15), (0.8, 0.8, 0.8), (0.8, 0.8, 0.8), 65.0)
RED = ((0.1, 0.0, 0.0), (0.871, 0.256, 0.266), (0.8, 0.8, 0.8), 65.0)
BLACK = ((0.02, 0.02, 0.02), (0.08, 0.08, 0.08), (0.5, 0.5, 0.5), 30.0)
BLUE = ((0.02, 0.04, 0.12), (0.16, 0.32, 0.72), (0.6, 0.6, 0.6), 80.0)

X = (1.0, 0.0, 0.0)
Y = (0.0, 1.0, 0.0)
Z = (0.0, 0.0, 1.0)


def valve01():
    m = Model('valve01')
    axis_y = -0.24
    body = [
        cylinder(0.32, -1.0, 1.0, (0.0, axis_y, 0.0), X),
        sphere(0.46, (0.0, axis_y, 0.0)),
        cylinder(0.2, 0.1, 0.3, (0.0, 0.0, 0.0), Y),
        cylinder(0.12, 0.3, 0.42, (0.0, 0.0, 0.0), Y, segments=6),
    ]
    wheel_y = 0.56
    handle = [
        cylinder(0.04, 0.3, 0.7, (0.0, 0.0, 0.0), Y, segments=12),
        cylinder(0.08, wheel_y - 0.04, wheel_y + 0.04, (0.0, 0.0, 0.0), Y, segments=12),
        torus(0.42, 0.04, (0.0, wheel_y, 0.0)),
    ]
    for k in range(4):
        t = math.pi / 4 + k * math.pi / 2
        d = (math.cos(t), 0.0, math.sin(t))
        handle.append(tube(add((0.0, wheel_y, 0.0), mul(d, 0.06)),
                           add((0.0, wheel_y, 0.0), mul(d, 0.40)), 0.025, 8))
    m.group('Body', 'mat_body', body)
    m.group('Handle', 'mat_handle', handle)
    m.material('mat_body', *GREY)
    m.material('mat_handle', *RED)
    return m


def valve02():
    m = Model('valve02')
    axis_y, axis_z, pivot_z = -0.255, 0.3, 0.31
    body = [
        cylinder(0.3, -1.0, 1.0, (0.0, axis_y, axis_z), X),
        sphere(0.42, (0.0, axis_y, axis_z), axis=X, squash=1.25),
        cylinder(0.14, 0.0, 0.14, (0.0, 0.0, pivot_z), Y, segments=6),
    ]
    lever_y = 0.57
    handle0 = [
        cylinder(0.06, 0.1, lever_y + 0.06, (0.0, 0.0, pivot_z), Y, segments=12),
        cylinder(0.09, lever_y + 0.04, 0.675, (0.0, 0.0, pivot_z), Y, segments=6),
        box((-0.05, lever_y - 0.025, -0.5), (0.05, lever_y + 0.025, pivot_z)),
    ]
    handle1 = [tube((0.0, lever_y, -0.45), (0.0, lever_y, -0.72), 0.06, 12)]
    m.group('Body', 'mat_body', body)
    m.group('Handle0', 'mat_handle0', handle0)
    m.group('Handle1', 'mat_handle1', handle1)
    m.material('mat_body', *GREY)
    m.material('mat_handle0', *RED)
    m.material('mat_handle1', *BLACK)
    return m


def valve03():
    m = Model('valve03')
    axis_y = -0.38
    body = [
        cylinder(0.26, -1.0, 1.0, (0.0, axis_y, 0.0), X),
        sphere(0.29, (0.0, axis_y, 0.0), axis=X, squash=1.6),
        cylinder(0.12, -0.2, 0.1, (0.0, 0.0, 0.0), Y),
        cylinder(0.2, 0.06, 0.1, (0.0, 0.0, 0.0), Y),
    ]
    engine = [
        box((-0.32, 0.1, -0.3), (0.32, 0.36, 0.3)),
        cylinder(0.22, 0.36, 0.62, (0.0, 0.0, 0.0), Y),
        cylinder(0.12, 0.62, 0.67, (0.0, 0.0, 0.0), Y),
    ]
    m.group('Body', 'mat_body', body)
    m.group('Engine', 'mat_engine', engine)
    m.material('mat_body', *GREY)
    m.material('mat_engine', *BLUE)
    return m


STEEL = ((0.12, 0.12, 0.13), (0.62, 0.64, 0.68), (0.9, 0.9, 0.9), 90.0)
DARK = ((0.05, 0.05, 0.06), (0.25, 0.27, 0.3), (0.6, 0.6, 0.6), 50.0)
WHITE = ((0.2, 0.2, 0.2), (0.95, 0.95, 0.92), (0.3, 0.3, 0.3), 20.0)
GREEN = ((0.02, 0.08, 0.03), (0.2, 0.55, 0.25), (0.5, 0.5, 0.5), 60.0)
WATER = ((0.0, 0.05, 0.1), (0.25, 0.5, 0.85), (0.9, 0.9, 0.9), 120.0)
BARK = ((0.08, 0.05, 0.03), (0.45, 0.32, 0.2), (0.1, 0.1, 0.1), 10.0)
LEAVES = ((0.03, 0.08, 0.02), (0.3, 0.6, 0.2), (0.1, 0.1, 0.1), 10.0)


def ventilator01():
    """The fan: twelve blades (Line01 .. Line12) round the shaft
    (Cylinder01), which turns about z through (0.004, 0.006) with the
    blades and the spinner (Capsule02) reattached to it; the motor
    (Capsule01) behind, the guard (Torus01 and its struts Cylinder02 and
    Cylinder03) round them."""
    m = Model('ventilator01')
    pivot = (0.004, 0.006, 0.0)
    for k in range(12):
        blade = box((-0.07, 0.12, -0.012), (0.07, 0.84, 0.012))
        rotated(blade, 22.0, Y)
        rotated(blade, k * 30.0, Z)
        m.group('Line%02d' % (k + 1), 'Metal Galvanized', [moved(blade, add(pivot, (0.0, 0.0, 0.2)))])
    m.group('Capsule01', 'Metal Default', [sphere(0.26, (0.0, 0.0, -0.314), axis=Z, squash=1.1)])
    m.group('Torus01', 'Metal Galvanized', [rotated(torus(0.96, 0.04, (0.0, 0.0, 0.0)), 90.0, X)])
    m.group('Cylinder03', 'Metal Galvanized', [tube((0.0, -0.93, -0.3), (0.0, 0.93, -0.3), 0.025, 8)])
    m.group('Cylinder02', 'Metal Galvanized', [tube((-0.93, 0.0, -0.3), (0.93, 0.0, -0.3), 0.025, 8)])
    m.group('Capsule02', 'Metal Default', [sphere(0.13, add(pivot, (0.0, 0.0, 0.3)), axis=Z, squash=0.3 / 0.13)])
    m.group('Cylinder01', 'Metal Default', [cylinder(0.07, -0.1, 0.3, pivot, Z, segments=12)])
    m.material('Metal Galvanized', *STEEL)
    m.material('Metal Default', *DARK)
    return m


def mixer01():
    """The open agitator: the shaft (Cylinder01) with two pitched wings,
    two balls and a coupling, all turning about the y axis; quads where
    they can."""
    m = Model('mixer01')
    low = -0.85
    m.group('Cylinder01', 'cylinder', [cylinder(0.05, -0.9, 1.0, (0.0, 0.0, 0.0), Y, 12, quads=True)])
    m.group('Wing01', 'wings', [moved(rotated(box((0.05, -0.15, -0.03), (0.62, 0.15, 0.03), quads=True),
                                              25.0, X), (0.0, low, 0.0))])
    m.group('Wing02', 'wings', [moved(rotated(box((-0.62, -0.15, -0.03), (-0.05, 0.15, 0.03), quads=True),
                                              -25.0, X), (0.0, low, 0.0))])
    m.group('Sphere02', 'wings', [sphere(0.09, (0.66, low, 0.0))])
    m.group('Sphere01', 'wings', [sphere(0.09, (-0.66, low, 0.0))])
    m.group('Cylinder02', 'cylinder', [cylinder(0.12, 0.7, 0.82, (0.0, 0.0, 0.0), Y, 12, quads=True)])
    m.material('cylinder', *STEEL)
    m.material('wings', *RED)
    return m


def mixer02():
    """The vessel with its agitator: the container (open at the top), its
    bottom, the water and the mixer turning about the y axis."""
    m = Model('mixer02')
    wall = lathe([(0.9, -0.75), (0.9, 0.75), (0.86, 0.75), (0.86, -0.71)], (0.0, 0.0, 0.0), Y)
    m.group('Container', 'mat_container', [wall])
    m.group('Bottom', 'mat_bottom', [lathe([(0.0, -1.0), (0.7, -1.0), (0.9, -0.75), (0.86, -0.71),
                                            (0.0, -0.71)], (0.0, 0.0, 0.0), Y)])
    m.group('Water', 'mat_water', [cylinder(0.855, -0.71, 0.4, (0.0, 0.0, 0.0), Y)])
    mixer = [cylinder(0.04, -0.6, 1.0, (0.0, 0.0, 0.0), Y, 12)]
    for k in range(3):
        mixer.append(rotated(rotated(box((0.04, -0.62, -0.02), (0.5, -0.5, 0.02)), 30.0, X), k * 120.0, Y))
    m.group('Mixer', 'mat_mixer', mixer)
    m.material('mat_container', *STEEL)
    m.material('mat_bottom', *DARK)
    m.material('mat_mixer', *RED)
    m.material('mat_water', *WATER, alpha=0.6)
    return m


def pump01():
    """The inline pump: the casing with its ports (Body), the motor with
    its terminal box (Engine), and the spindle turning about the vertical
    axis through z = 0.09."""
    m = Model('pump01')
    z = 0.09
    body = [
        lathe([(0.0, -0.62), (0.55, -0.62), (0.6, -0.5), (0.6, -0.3), (0.5, -0.2), (0.0, -0.2)],
              (0.0, 0.0, z), Y),
        cylinder(0.18, -0.7, 0.7, (0.0, -0.42, z), X, 16),
        box((-0.55, -1.0, z - 0.45), (0.55, -0.9, z + 0.45)),
        box((-0.12, -0.9, z - 0.12), (0.12, -0.62, z + 0.12)),
    ]
    engine = [cylinder(0.38, 0.1, 0.9, (0.0, 0.0, z), Y), cylinder(0.2, 0.9, 1.0, (0.0, 0.0, z), Y),
              box((-0.15, 0.4, -0.69), (0.15, 0.62, z - 0.3))]
    spindle = [cylinder(0.1, -0.2, 0.1, (0.0, 0.0, z), Y, 16)]
    m.group('Body', 'mat_body', body)
    m.group('Engine', 'mat_engine', engine)
    m.group('Spindle', 'mat_spindle', spindle)
    m.material('mat_body', *GREY)
    m.material('mat_engine', *BLUE)
    m.material('mat_spindle', *WHITE)
    return m


def gauge01():
    """The dial gauge: its connecting tube below, the case (Cover), the
    dial (Scale), the glass and the pointer, which turns about z through
    y = 0.4475, the dial's centre."""
    m = Model('gauge01')
    centre = (0.0, 0.4475, 0.035)
    m.group('Tube', 'mat_tube', [cylinder(0.07, -0.9975, -0.1, (0.0, 0.0, 0.0), Y, 12)])
    m.group('Cover', 'mat_cover', [lathe([(0.0, -0.12), (0.55, -0.12), (0.55, 0.05), (0.5, 0.05),
                                         (0.5, -0.06), (0.0, -0.06)], centre, Z)])
    m.group('Scale', 'mat_scale', [cylinder(0.5, -0.062, -0.05, centre, Z)])
    m.group('Glass', 'mat_glass', [cylinder(0.5, 0.03, 0.04, centre, Z)])
    # The pointer at the scale's start (the value 0), 135 degrees left of
    # the top; the instrument turns it clockwise by up to 270 degrees.
    needle = box((-0.015, -0.06, -0.035), (0.015, 0.42, -0.025))
    m.group('Pointer', 'mat_pointer', [moved(rotated(needle, 135.0, Z), centre),
                                       cylinder(0.04, -0.045, -0.02, centre, Z, 12)])
    m.material('mat_tube', *GREY)
    m.material('mat_cover', *DARK)
    m.material('mat_scale', *WHITE)
    m.material('mat_glass', (0.05, 0.05, 0.05), (0.8, 0.85, 0.9), (1.0, 1.0, 1.0), 120.0, 0.25)
    m.material('mat_pointer', *RED)
    return m


def tree01():
    """The tree: the trunk, a ring of branches and the crown, standing on
    y = -1; its top sways."""
    m = Model('tree01')
    m.group('Trunk', 'trunk_mat', [lathe([(0.0, -1.0), (0.1, -1.0), (0.06, 0.2), (0.0, 0.2)],
                                         (0.0, 0.0, 0.0), Y, 12)])
    branches = []
    for k in range(5):
        t = math.radians(k * 72.0)
        branches.append(tube((0.0, -0.3 + 0.08 * k, 0.0),
                             (0.42 * math.cos(t), 0.05 + 0.08 * k, 0.42 * math.sin(t)), 0.025, 6))
    m.group('Branch', 'branch_mat', branches)
    m.group('Crown', 'crown_mat', [sphere(0.6, (0.0, 0.4, 0.0), squash=1.0)])
    m.material('trunk_mat', *BARK)
    m.material('branch_mat', *BARK)
    m.material('crown_mat', *LEAVES)
    return m


def main():
    for make in (valve01, valve02, valve03, ventilator01, mixer01, mixer02, pump01, gauge01, tree01):
        make().write()


if __name__ == '__main__':
    main()
