#!/usr/bin/env python3
"""Writes the models of the model viewer library (vi_objmodel).

- models/empty.obj and models/empty.mtl: the standard object of an empty
  gl_model instrument, shown at design time when the section names no file
  (the library's resources "OBJBINARY" 101 and 102): a cube, a sphere, two
  cylinders, a cone, a wedge and three flat text plates "text1" to "text3",
  with texture coordinates and no normals, and five materials "red",
  "yellow", "blue", "green" and "textcolor" (dissolve 0.45).
- tests/data/models/house.obj and house.mtl: a house of two groups ("walls"
  and "roof") with two materials, positions and texture coordinates only.
- tests/data/models/pyramid.3ds: a square pyramid of one object with one
  material, as a 3D Studio mesh file.
- tests/data/models/frame.dxf: a triangular prism of 3DFACE entities on two
  layers and no materials.
- tests/data/models/bare.obj: a tetrahedron without a material library.
- tests/data/models/truncated.3ds: pyramid.3ds cut in the middle of its
  vertex list, and tests/data/models/hostile.obj: counts and indices far
  beyond what the file holds.

Lines end with CR LF (the resource reader ends lines at CR). Run it from
anywhere; it writes next to itself.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..')


class Obj:
    def __init__(self):
        self.v, self.vt, self.groups = [], [], []

    def group(self, name, material, faces):
        self.groups.append((name, material, faces))

    def vertex(self, p):
        self.v.append(p)
        # Planar texture coordinates from x and y.
        self.vt.append((p[0] * 0.5 + 0.5, p[1] * 0.5 + 0.5))
        return len(self.v)

    def text(self, comment, mtllib):
        out = ['# ' + comment, 'mtllib ' + mtllib]
        for p in self.v:
            out.append('v %.5f %.5f %.5f' % p)
        for t in self.vt:
            out.append('vt %.5f %.5f' % t)
        for name, material, faces in self.groups:
            out.append('g ' + name)
            out.append('usemtl ' + material)
            for f in faces:
                out.append('f ' + ' '.join('%d/%d' % (i, i) for i in f))
        return '\r\n'.join(out) + '\r\n'


def box(o, name, material, lo, hi):
    c = [o.vertex((x, y, z)) for z in (lo[2], hi[2]) for y in (lo[1], hi[1]) for x in (lo[0], hi[0])]
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    o.group(name, material, [tuple(c[k] for k in q) for q in quads])


def cylinder(o, name, material, centre, radius, height, top_radius=None, sides=12):
    top_radius = radius if top_radius is None else top_radius
    cx, cy, cz = centre
    bottom = [o.vertex((cx + radius * math.cos(2 * math.pi * k / sides), cy,
                        cz + radius * math.sin(2 * math.pi * k / sides))) for k in range(sides)]
    faces = []
    if top_radius > 0:
        top = [o.vertex((cx + top_radius * math.cos(2 * math.pi * k / sides), cy + height,
                         cz + top_radius * math.sin(2 * math.pi * k / sides))) for k in range(sides)]
        for k in range(sides):
            n = (k + 1) % sides
            faces.append((bottom[k], top[k], top[n], bottom[n]))
        faces.append(tuple(top))
    else:
        apex = o.vertex((cx, cy + height, cz))
        for k in range(sides):
            faces.append((bottom[k], apex, bottom[(k + 1) % sides]))
    faces.append(tuple(reversed(bottom)))
    o.group(name, material, faces)


def sphere(o, name, material, centre, radius, rings=8, sides=12):
    cx, cy, cz = centre
    rows = []
    for r in range(1, rings):
        a = math.pi * r / rings
        rows.append([o.vertex((cx + radius * math.sin(a) * math.cos(2 * math.pi * k / sides),
                               cy + radius * math.cos(a),
                               cz + radius * math.sin(a) * math.sin(2 * math.pi * k / sides)))
                     for k in range(sides)])
    top, bottom = o.vertex((cx, cy + radius, cz)), o.vertex((cx, cy - radius, cz))
    faces = [(top, rows[0][(k + 1) % sides], rows[0][k]) for k in range(sides)]
    for r in range(len(rows) - 1):
        for k in range(sides):
            n = (k + 1) % sides
            faces.append((rows[r][k], rows[r][n], rows[r + 1][n], rows[r + 1][k]))
    faces += [(bottom, rows[-1][k], rows[-1][(k + 1) % sides]) for k in range(sides)]
    o.group(name, material, faces)


def wedge(o, name, material, lo, hi):
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    a = [o.vertex(p) for p in ((x0, y0, z0), (x1, y0, z0), (x0, y1, z0))]
    b = [o.vertex(p) for p in ((x0, y0, z1), (x1, y0, z1), (x0, y1, z1))]
    o.group(name, material, [tuple(reversed(a)), tuple(b), (a[0], a[1], b[1], b[0]),
                             (a[1], a[2], b[2], b[1]), (a[2], a[0], b[0], b[2])])


def empty_model():
    o = Obj()
    box(o, 'cube1', 'red', (-0.9, -0.5, -0.3), (-0.4, 0.0, 0.2))
    sphere(o, 'sphere1', 'yellow', (0.0, -0.25, 0.0), 0.28)
    cylinder(o, 'cylinder1', 'blue', (0.6, -0.5, 0.0), 0.2, 0.6)
    cylinder(o, 'cylinder2', 'green', (-0.6, 0.05, 0.0), 0.12, 0.4)
    cylinder(o, 'cone1', 'green', (0.6, 0.15, 0.0), 0.22, 0.35, top_radius=0)
    wedge(o, 'wedge1', 'blue', (-0.2, 0.1, -0.2), (0.3, 0.5, 0.2))
    for k in range(3):
        x = -0.75 + 0.5 * k
        box(o, 'text%d' % (k + 1), 'textcolor', (x, -0.75, 0.35), (x + 0.4, -0.6, 0.37))
    mtl = ['# The materials of the standard object of an empty instrument',
           'newmtl red', 'Ka 0.2 0 0', 'Kd 0.9 0.1 0.1', 'Ks 0.5 0.5 0.5', 'Ns 60', 'illum 2',
           'newmtl yellow', 'Ka 0.2 0.2 0', 'Kd 0.9 0.8 0.1', 'Ks 0.5 0.5 0.5', 'Ns 60', 'illum 2',
           'newmtl blue', 'Ka 0 0 0.2', 'Kd 0.1 0.3 0.9', 'Ks 0.5 0.5 0.5', 'Ns 60', 'illum 2',
           'newmtl green', 'Ka 0 0.2 0', 'Kd 0.1 0.7 0.2', 'Ks 0.5 0.5 0.5', 'Ns 60', 'illum 2',
           'newmtl textcolor', 'Kd 1 1 1', 'd 0.45', 'illum 1']
    return (o.text('The standard object of an empty gl_model instrument', 'EmptyModel.mtl'),
            '\r\n'.join(mtl) + '\r\n')


def house():
    o = Obj()
    box(o, 'walls', 'wall', (-0.5, -0.5, -0.4), (0.5, 0.2, 0.4))
    p = [o.vertex(v) for v in ((-0.6, 0.2, -0.5), (0.6, 0.2, -0.5), (0.6, 0.2, 0.5), (-0.6, 0.2, 0.5),
                               (-0.6, 0.6, 0.0), (0.6, 0.6, 0.0))]
    o.group('roof', 'roof', [(p[0], p[4], p[5], p[1]), (p[2], p[5], p[4], p[3]), (p[0], p[3], p[4]),
                             (p[1], p[5], p[2]), (p[0], p[1], p[2], p[3])])
    mtl = ['# The house of the model viewer tests',
           'newmtl wall', 'Ka 0.2 0.2 0.2', 'Kd 0.85 0.8 0.6', 'Ks 0.2 0.2 0.2', 'Ns 20', 'illum 2',
           'newmtl roof', 'Ka 0.2 0 0', 'Kd 0.7 0.15 0.1', 'Ks 0.3 0.3 0.3', 'Ns 40', 'illum 2']
    return o.text('The house of the model viewer tests', 'house.mtl'), '\r\n'.join(mtl) + '\r\n'


def chunk(ident, data, kids=b''):
    return struct.pack('<HI', ident, 6 + len(data) + len(kids)) + data + kids


def pyramid_3ds():
    v = [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0), (0, 0, 1.4)]
    f = [(0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4), (0, 2, 1), (0, 3, 2)]
    verts = chunk(0x4110, struct.pack('<H', len(v)) + b''.join(struct.pack('<3f', *p) for p in v))
    used = chunk(0x4130, b'stone\0' + struct.pack('<H', len(f)) + b''.join(struct.pack('<H', k)
                                                                              for k in range(len(f))))
    faces = chunk(0x4120, struct.pack('<H', len(f)) + b''.join(struct.pack('<4H', a, b, c, 7)
                                                               for a, b, c in f), used)
    mesh = chunk(0x4100, b'', verts + faces)
    obj = chunk(0x4000, b'pyramid\0', mesh)
    colour = chunk(0xA020, b'', chunk(0x0011, bytes((60, 140, 210))))
    material = chunk(0xAFFF, b'', chunk(0xA000, b'stone\0') + colour)
    editor = chunk(0x3D3D, b'', chunk(0x3D3E, struct.pack('<I', 3)) + material + obj)
    return chunk(0x4D4D, b'', chunk(0x0002, struct.pack('<I', 3)) + editor)


def prism_dxf():
    tri = [(-1, -1, -1), (1, -1, -1), (0, 1, -1)]
    top = [(x, y, 1) for x, y, _ in tri]
    faces = [('ENDS', tri + [tri[2]]), ('ENDS', top + [top[2]])]
    for k in range(3):
        n = (k + 1) % 3
        faces.append(('SIDES', [tri[k], tri[n], top[n], top[k]]))
    out = ['0', 'SECTION', '2', 'ENTITIES']
    for layer, corners in faces:
        out += ['0', '3DFACE', '8', layer]
        for i, (x, y, z) in enumerate(corners):
            out += ['1%d' % i, '%.1f' % x, '2%d' % i, '%.1f' % y, '3%d' % i, '%.1f' % z]
    out += ['0', 'ENDSEC', '0', 'EOF']
    return '\r\n'.join(out) + '\r\n'


def bare_obj():
    return ('# A tetrahedron without materials\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 0 0 1\r\n'
            'g body\r\nf 1 3 2\r\nf 1 2 4\r\nf 2 3 4\r\nf 3 1 4\r\n')


def hostile_obj():
    return ('# Counts and indices beyond the file\r\nmtllib ../../../../../../etc/passwd\r\n'
            'v 1 0 0\r\nv 0 1 0\r\nv 0 0 1\r\nf 1 2 4000000000\r\nf -99999999 1 2\r\n'
            'f 1/99999/1 2/1/88888 3\r\nusemtl nothing\r\ng ' + 'x' * 5000 + '\r\nf 1 2 3\r\n')


def write(path, data):
    with open(os.path.join(ROOT, path), 'wb') as f:
        f.write(data.encode('ascii') if isinstance(data, str) else data)


def main():
    obj, mtl = empty_model()
    write('models/empty.obj', obj)
    write('models/empty.mtl', mtl)
    obj, mtl = house()
    write('tests/data/models/house.obj', obj)
    write('tests/data/models/house.mtl', mtl)
    pyramid = pyramid_3ds()
    write('tests/data/models/pyramid.3ds', pyramid)
    write('tests/data/models/truncated.3ds', pyramid[:len(pyramid) // 2])
    write('tests/data/models/frame.dxf', prism_dxf())
    write('tests/data/models/hostile.obj', hostile_obj())
    write('tests/data/models/bare.obj', bare_obj())


if __name__ == '__main__':
    main()
