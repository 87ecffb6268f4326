#!/usr/bin/env python3
"""Writes the material editor's preview model and its material library:
qk_3dm/res/mattest.obj (a torus and twelve prisms, thirteen groups l1 .. l10,
Torus, l_3 and l_D, every one with the material "mat", texture coordinates
and no normals, within +-0.5 x, +-0.434 y and +-0.335 z) and
qk_3dm/res/mattest.mtl (CR LF lines). Run it from anywhere; it writes next
to itself in ../qk_3dm/res."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "qk_3dm", "res")
EXTENT = (0.5, 0.434, 0.335)

# Groups: name, vertices, texture coordinates, faces of (vertex, texture) index pairs (0-based, local).
groups = []


def torus(name, ring=48, tube=16, big=0.3, small=0.08):
    v, t, f = [], [], []
    for i in range(ring):
        a = 2 * math.pi * i / ring
        for j in range(tube):
            b = 2 * math.pi * j / tube
            rr = big + small * math.cos(b)
            v.append((rr * math.cos(a), rr * math.sin(a), small * math.sin(b)))
    for i in range(ring + 1):
        for j in range(tube + 1):
            t.append((i / ring, j / tube))
    for i in range(ring):
        for j in range(tube):
            q = [((i + di) % ring * tube + (j + dj) % tube, (i + di) * (tube + 1) + j + dj)
                 for di, dj in ((0, 0), (1, 0), (1, 1), (0, 1))]
            f.append(q)
    groups.append((name, v, t, f))


def prism(name, cx, cy, radius=0.045, half=0.08, sides=16):
    v, t, f = [], [], []
    for z in (-half, half):
        for k in range(sides):
            a = 2 * math.pi * k / sides
            v.append((cx + radius * math.cos(a), cy + radius * math.sin(a), z))
            t.append((k / sides, 0.0 if z < 0 else 1.0))
    v.append((cx, cy, -half))
    t.append((0.5, 0.0))
    v.append((cx, cy, half))
    t.append((0.5, 1.0))
    bottom, top = 2 * sides, 2 * sides + 1
    for k in range(sides):
        n = (k + 1) % sides
        f.append([(k, k), (n, n), (sides + n, sides + n), (sides + k, sides + k)])
        f.append([(bottom, bottom), (n, n), (k, k)])
        f.append([(top, top), (sides + k, sides + k), (sides + n, sides + n)])
    groups.append((name, v, t, f))


def main():
    torus("Torus")
    names = ["l%d" % i for i in range(1, 11)] + ["l_3", "l_D"]
    for k, name in enumerate(names):
        a = 2 * math.pi * k / len(names)
        prism(name, 0.42 * math.cos(a), 0.42 * math.sin(a), half=0.08 + 0.02 * (k % 4))
    # Scale each axis to the extents.
    for axis in range(3):
        top = max(abs(p[axis]) for _, v, _, _ in groups for p in v)
        for _, v, _, _ in groups:
            for i, p in enumerate(v):
                q = list(p)
                q[axis] = q[axis] / top * EXTENT[axis]
                v[i] = tuple(q)
    os.makedirs(RES, exist_ok=True)
    lines = ["# The material editor's preview model", "mtllib mattest.mtl"]
    vbase = tbase = 1
    for name, v, t, f in groups:
        lines.append("g " + name)
        lines.append("usemtl mat")
        lines += ["v %.6f %.6f %.6f" % p for p in v]
        lines += ["vt %.6f %.6f" % p for p in t]
        for face in f:
            lines.append("f " + " ".join("%d/%d" % (a + vbase, b + tbase) for a, b in face))
        vbase += len(v)
        tbase += len(t)
    with open(os.path.join(RES, "mattest.obj"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    mtl = ["# ", "# Wavefront material file", "# ", "newmtl mat", "\t Ka 0.1 0.1 0.1", "\t Kd 0.8 0.8 0.8",
           "\t Ks 0.8 0.8 0.8", "\t Ns 20"]
    with open(os.path.join(RES, "mattest.mtl"), "w", newline="") as out:
        out.write("\r\n".join(mtl) + "\r\n")


if __name__ == "__main__":
    main()
