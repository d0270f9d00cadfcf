#!/usr/bin/env python3
"""Bakes light and shade into a level's piece colours.

The game draws every piece in its one colour and knows no lights, so light
is written into the map: a surface to be lit is split into cells, each cell
coloured by the lights and shades that reach it, and runs of cells of the
same colour are merged back into as few pieces as they allow.

The directives live in the map's own comments, so the level says where its
light comes from:

  #@light X Y Z RADIUS STRENGTH R G B
        a point light (a brazier's flame); what it adds falls off smoothly
        to nothing at RADIUS; only surfaces facing it are lit
  #@shade X0 Z0 X1 Z1 Y0 Y1 DEPTH SOFT
        darkens surfaces between heights Y0 and Y1 over the rectangle by
        DEPTH (0 none, 1 black), fading out over SOFT units outside it
  #@floor X0 Z0 X1 Z1 Y CELL AMBIENT OPTIONS...
        a lit floor: kind 3, cells of CELL units, the light scaled to the
        colour option (a name given by `define` or three numbers) at AMBIENT
        without any light. Option `first X Z` writes the piece holding that
        point first (the start floor must be piece 0).
  #@wallx X0 Y0 Z0 X1 Y1 Z1 CELL AMBIENT FACE OPTIONS...
  #@wallz ...
        a wall box split along x (or z) into boxes of CELL units; FACE
        (+z, -z, +x or -x) is the side the light is measured on, at 1.5
        above its foot or at the height given by option `at Y`
  #@end
        ends the generated lines of the directive above it

Run `content/maps/bakelight.py content/maps/E1M1.vmap` after changing a
directive: it rewrites the generated lines between each directive and its
`#@end` in place and leaves everything else as it is.
"""
import math
import sys


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


class Scene:
    def __init__(self):
        self.lights = []
        self.shades = []
        self.colours = {}

    def light_at(self, p, normal, ambient):
        """The light reaching p as (ambient part, light part, light colour),
        each rounded into a few bands so that neighbouring cells share them
        and merge into larger pieces."""
        shade = 1.0
        for x0, z0, x1, z1, y0, y1, depth, soft in self.shades:
            if not (y0 <= p[1] <= y1):
                continue
            dx = max(x0 - p[0], 0, p[0] - x1)
            dz = max(z0 - p[2], 0, p[2] - z1)
            d = math.hypot(dx, dz)
            inside = 1.0 if d == 0 else (1 - smooth(d / soft) if soft > 0 else 0.0)
            shade *= 1 - depth * inside
        amount = 0.0
        tint = [0.0, 0.0, 0.0]
        for lx, ly, lz, radius, strength, colour in self.lights:
            v = (lx - p[0], ly - p[1], lz - p[2])
            d = math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2)
            if d >= radius:
                continue
            facing = (v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2]) / max(d, 1e-9)
            if facing <= 0:
                continue
            # Grazing light counts for less, but never for nothing.
            k = strength * (1 - d / radius) ** 2 * (0.5 + 0.5 * facing)
            amount += k
            tint = [tint[i] + k * colour[i] for i in range(3)]
        base = round(ambient * shade / AMBIENT_BAND) * AMBIENT_BAND
        band = round(amount / LIGHT_BAND) * LIGHT_BAND
        if band == 0:
            return [base] * 3
        tint = [round(t / amount, 1) for t in tint]
        return [base + band * tint[i] for i in range(3)]


# Steps of brightness: fine enough to read as a falloff, coarse enough that
# a pool of light is a few rings of pieces rather than one piece per cell.
AMBIENT_BAND = 0.04
LIGHT_BAND = 0.07


def quantise(c):
    return tuple(min(1.0, round(v * 40) / 40) for v in c)


def fmt(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def cuts(a0, a1, cell):
    n = max(1, round((a1 - a0) / cell))
    return [a0 + (a1 - a0) * i / n for i in range(n + 1)]


def merge_grid(xs, zs, colour):
    """Merges a grid of cell colours into rectangles: runs along x first, then
    equal runs in neighbouring rows."""
    rows = []
    for j in range(len(zs) - 1):
        runs = []
        i = 0
        while i < len(xs) - 1:
            k = i
            while k + 1 < len(xs) - 1 and colour[j][k + 1] == colour[j][i]:
                k += 1
            runs.append((i, k + 1, colour[j][i]))
            i = k + 1
        rows.append(runs)
    rects = []
    open_ = {}
    for j, runs in enumerate(rows):
        now = {}
        for run in runs:
            if run in open_:
                now[run] = open_.pop(run)
            else:
                now[run] = j
        for run, j0 in open_.items():
            rects.append((run[0], j0, run[1], j, run[2]))
        open_ = now
    for run, j0 in open_.items():
        rects.append((run[0], j0, run[1], len(rows), run[2]))
    rects.sort(key=lambda r: (r[1], r[0]))
    return [(xs[a], zs[b], xs[c], zs[d], col) for a, b, c, d, col in rects]


def parse_options(words, scene):
    opts = {}
    i = 0
    while i < len(words):
        w = words[i]
        if w == "color":
            if words[i + 1] in scene.colours:
                opts["color"] = scene.colours[words[i + 1]]
                i += 2
            else:
                opts["color"] = tuple(float(v) for v in words[i + 1:i + 4])
                i += 4
        elif w == "first":
            opts["first"] = (float(words[i + 1]), float(words[i + 2]))
            i += 3
        elif w == "skip":
            opts["skip"] = words[i + 1]
            i += 2
        else:
            opts[w] = words[i + 1]
            i += 2
    return opts


def colour_words(base, level):
    c = quantise([base[i] * level[i] for i in range(3)])
    return " ".join(fmt(v) for v in c)


def bake_floor(words, scene):
    x0, z0, x1, z1, y, cell, ambient = (float(v) for v in words[:7])
    opts = parse_options(words[7:], scene)
    base = opts["color"]
    xs, zs = cuts(x0, x1, cell), cuts(z0, z1, cell)
    grid = [[colour_words(base, scene.light_at(((xs[i] + xs[i + 1]) / 2, y, (zs[j] + zs[j + 1]) / 2), (0, 1, 0), ambient))
             for i in range(len(xs) - 1)] for j in range(len(zs) - 1)]
    rects = merge_grid(xs, zs, grid)
    if "first" in opts:
        fx, fz = opts["first"]
        rects.sort(key=lambda r: not (r[0] <= fx <= r[2] and r[1] <= fz <= r[3]))
    extra = "".join(f" {k} {opts[k]}" for k in ("tex", "scale") if k in opts)
    return [f"floor {fmt(a)} {fmt(b)}  {fmt(c)} {fmt(d)}  {fmt(y)}  kind 3{extra} color {col}" for a, b, c, d, col in rects]


FACES = {"+x": (1, 0, 0), "-x": (-1, 0, 0), "+z": (0, 0, 1), "-z": (0, 0, -1)}


def bake_wall(axis, words, scene):
    x0, y0, z0, x1, y1, z1, cell, ambient = (float(v) for v in words[:8])
    face = words[8]
    opts = parse_options(words[9:], scene)
    base = opts["color"]
    normal = FACES[face]
    along = cuts(x0, x1, cell) if axis == "x" else cuts(z0, z1, cell)
    out = []
    ym = float(opts["at"]) if "at" in opts else min(y1, y0 + 1.5)
    for i in range(len(along) - 1):
        a, b = along[i], along[i + 1]
        if axis == "x":
            p = ((a + b) / 2, ym, z1 if face == "+z" else z0)
        else:
            p = (x1 if face == "+x" else x0, ym, (a + b) / 2)
        out.append((a, b, colour_words(base, scene.light_at(p, normal, ambient))))
    # Neighbours of one colour become one box again.
    merged = []
    for a, b, c in out:
        if merged and merged[-1][2] == c:
            merged[-1] = (merged[-1][0], b, c)
        else:
            merged.append((a, b, c))
    lines = []
    lo, hi = ("-x", "+x") if axis == "x" else ("-z", "+z")
    user_skip = [s for s in opts.get("skip", "").split(",") if s]
    for n, (a, b, c) in enumerate(merged):
        skip = list(user_skip)
        if n > 0:
            skip.append(lo)
        if n + 1 < len(merged):
            skip.append(hi)
        corners = (f"{fmt(a)} {fmt(y0)} {fmt(z0)}   {fmt(b)} {fmt(y1)} {fmt(z1)}" if axis == "x" else
                   f"{fmt(x0)} {fmt(y0)} {fmt(a)}   {fmt(x1)} {fmt(y1)} {fmt(b)}")
        extra = "".join(f" {k} {opts[k]}" for k in ("tex", "scale") if k in opts)
        sk = f" skip {','.join(skip)}" if skip else ""
        lines.append(f"box {corners}  kind 2{extra} color {c}{sk}")
    return lines


def main(path):
    with open(path) as f:
        lines = f.read().split("\n")
    scene = Scene()
    for line in lines:
        w = line.split()
        if not w:
            continue
        if w[0] == "define":
            scene.colours[w[1]] = tuple(float(v) for v in w[2:5])
        elif w[0] == "#@light":
            v = [float(x) for x in w[1:9]]
            scene.lights.append((v[0], v[1], v[2], v[3], v[4], v[5:8]))
        elif w[0] == "#@shade":
            scene.shades.append(tuple(float(x) for x in w[1:9]))
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        w = line.split()
        if w and w[0] in ("#@floor", "#@wallx", "#@wallz"):
            j = i + 1
            while j < len(lines) and lines[j].strip() != "#@end":
                # Another directive first: this one's #@end is missing.
                if lines[j].startswith("#@"):
                    sys.exit(f"{path}:{i + 1}: {w[0]} has no #@end before line {j + 1}")
                j += 1
            if j == len(lines):
                sys.exit(f"{path}:{i + 1}: {w[0]} has no #@end")
            if w[0] == "#@floor":
                out.extend(bake_floor(w[1:], scene))
            else:
                out.extend(bake_wall(w[0][-1], w[1:], scene))
            out.append("#@end")
            i = j + 1
            continue
        i += 1
    with open(path, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: bakelight.py MAP.vmap")
    main(sys.argv[1])
