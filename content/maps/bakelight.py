#!/usr/bin/env python3
"""Bakes light and shade into a level's piece colours.

The game draws every piece in its one colour and knows no lights, so light
is written into the map: a surface to be lit is split into cells, each cell
coloured by the lights and shades that reach it, in steps of a few per cent.
Neighbouring cells of one colour are merged into rectangles, and all the
rectangles of one colour on a surface become one piece (a raw mesh): the
cells can be small without making many pieces.

The directives live in the map's own comments, so the level says where its
light comes from:

  #@light X Y Z RADIUS STRENGTH R G B
        a point light (a brazier's flame); what it adds falls off smoothly
        to nothing at RADIUS; only surfaces facing it are lit
  #@shade X0 Z0 X1 Z1 Y0 Y1 DEPTH SOFT
        darkens surfaces between heights Y0 and Y1 over the rectangle by
        DEPTH (0 none, 1 black), fading out over SOFT units outside it
  #@floor X0 Z0 X1 Z1 Y CELL AMBIENT OPTIONS...
        a lit floor: kind 3, cells of CELL units, halved down to option
        `fine F` units where the light changes by more than a step and a
        half across a cell; the light scaled to the colour option (a name
        given by `define` or three numbers) at AMBIENT without any light.
        Option `first X Z` writes the piece holding that point first (the
        start floor must be piece 0).
  #@wallx X0 Y0 Z0 X1 Y1 Z1 CELL AMBIENT FACE OPTIONS...
  #@wallz ...
        a wall box along x (or z) whose side FACE (+z, -z, +x or -x) is lit:
        that side is split into strips along the wall, CELL units or down
        to `fine F` as on a floor, lit as at eye level, 1.5 above the foot
        or at the height given by option `at Y`; the rest of the box is in
        the ambient light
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

    def light_at(self, p, normal, ambient, shade_y=None):
        """The light reaching p: its ambient part, in the shade measured at
        height shade_y (p's own by default), the amount the lights add and
        their colour weighted by it."""
        shade = 1.0
        sy = p[1] if shade_y is None else shade_y
        for x0, z0, x1, z1, y0, y1, depth, soft in self.shades:
            if not (y0 <= sy <= y1):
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
        return ambient * shade, amount, tint


class Surface:
    """The light over one surface as one brightness per point, rounded to a
    fine step, so that the surface has a colour per step and no more: the
    shaded ambient light and the lights' amount add up to a total; up to the
    surface's ambient level the total is grey, above it the lights' colour,
    averaged over the whole surface, takes over."""

    def __init__(self, scene, normal, ambient, points, shade_y=None):
        self.scene, self.normal, self.ambient, self.shade_y = scene, normal, ambient, shade_y
        total, tint = 0.0, [0.0, 0.0, 0.0]
        for p in points:
            _, amount, t = scene.light_at(p, normal, ambient, shade_y)
            total += amount
            tint = [tint[i] + t[i] for i in range(3)]
        self.tint = [round(t / total, 2) for t in tint] if total > 0 else [1.0, 1.0, 1.0]

    def total(self, p):
        base, amount, _ = self.scene.light_at(p, self.normal, self.ambient, self.shade_y)
        return round((base + amount) / LIGHT_BAND) * LIGHT_BAND

    def level(self, p):
        t = self.total(p)
        if t <= self.ambient:
            return [t] * 3
        return [self.ambient + (t - self.ambient) * self.tint[i] for i in range(3)]


# The step of brightness between neighbouring cells: small enough that a
# pool of light reads as a smooth falloff at eye level (a step is a few per
# cent of the colour), while the cells of one colour still make one piece.
LIGHT_BAND = 0.025
# A cell is halved when the light across it spreads over more steps than
# this.
SPLIT = 1.5


# Colours are whole 255ths, the steps of the picture. A texel times such a
# colour falls well between two steps, so it rounds to the same one however
# the driver carries the colour: given once for a piece, or with every
# vertex and interpolated across the triangle, where it picks up an error in
# its last bits. Other values can fall next to a half step and round either
# way, and the same frame drawn twice then differs in single pixels.
def quantise(c):
    return tuple(min(255, round(v * 255)) / 255 for v in c)


def colour_fmt(v):
    # Six places keep a 255th within a thousandth of a step of itself.
    s = f"{v:.6f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def fmt(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def exact(v):
    """The shortest text that reads back as the same double (mesh values are
    stored as written)."""
    if v == 0:
        return "0"
    if v == int(v) and abs(v) < 1e15:
        return str(int(v))
    return repr(v)


def cuts(a0, a1, cell):
    n = max(1, round((a1 - a0) / cell))
    return [a0 + (a1 - a0) * i / n for i in range(n + 1)]


def merge_grid(xs, zs, colour):
    """Covers a grid of cell colours with rectangles of one colour each, row
    by row: from the first cell not yet covered, the larger of the widest run
    extended down as far as it goes and the tallest run extended across."""
    nz, nx = len(zs) - 1, len(xs) - 1
    done = [[False] * nx for _ in range(nz)]

    def free(i, j, c):
        return i < nx and j < nz and not done[j][i] and colour[j][i] == c

    rects = []
    for j in range(nz):
        for i in range(nx):
            if done[j][i]:
                continue
            c = colour[j][i]
            w = 1
            while free(i + w, j, c):
                w += 1
            h = 1
            while all(free(i + k, j + h, c) for k in range(w)):
                h += 1
            h2 = 1
            while free(i, j + h2, c):
                h2 += 1
            w2 = 1
            while all(free(i + w2, j + k, c) for k in range(h2)):
                w2 += 1
            if w2 * h2 > w * h:
                w, h = w2, h2
            for jj in range(j, j + h):
                for ii in range(i, i + w):
                    done[jj][ii] = True
            rects.append((xs[i], zs[j], xs[i + w], zs[j + h], c))
    return rects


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
    return " ".join(colour_fmt(v) for v in c)


class Mesh:
    """One piece of many rectangles of one colour, written as a raw mesh with
    the texture coordinates the compiler gives a floor or a box face (world
    position over scale), so that it joins its neighbours without a seam."""

    def __init__(self, tex, kind, colour, scale):
        self.head = f"mesh tex {tex} kind {kind} color {colour}"
        self.scale = scale
        self.vertices = {}
        self.v = []
        self.t = []
        self.f = []

    def vertex(self, p, uv):
        # Every face of a mesh looks the same way, so a corner's texture
        # coordinates follow from its position: one list indexes both.
        if p not in self.vertices:
            self.vertices[p] = len(self.v)
            self.v.append(p)
            self.t.append(uv)
        return self.vertices[p]

    def quad(self, corners):
        # Newell's normal, as the compiler takes it, picks the mapping.
        n = [0.0, 0.0, 0.0]
        for i in range(4):
            a, b = corners[i], corners[(i + 1) % 4]
            n[0] += (a[1] - b[1]) * (a[2] + b[2])
            n[1] += (a[2] - b[2]) * (a[0] + b[0])
            n[2] += (a[0] - b[0]) * (a[1] + b[1])
        length = math.sqrt(sum(c * c for c in n))
        n = [c / length for c in n]
        s = self.scale
        vi = []
        for p in corners:
            if abs(n[1]) >= max(abs(n[0]), abs(n[2])):
                uv = (p[0] / s, (-p[2] if n[1] > 0 else p[2]) / s)
            else:
                h = math.sqrt(n[0] * n[0] + n[2] * n[2])
                rx, rz = n[2] / h, -n[0] / h
                uv = ((p[0] * rx + p[2] * rz) / s, p[1] / s)
            vi.append(self.vertex(p, uv))
        for i in (1, 2):
            self.f.append((vi[0], vi[0], vi[i], vi[i], vi[i + 1], vi[i + 1]))

    def lines(self):
        out = [self.head]
        out += [f"v {exact(x)} {exact(y)} {exact(z)}" for x, y, z in self.v]
        out += [f"t {exact(u)} {exact(v)}" for u, v in self.t]
        out += ["f " + " ".join(str(k) for k in face) for face in self.f]
        out.append("end")
        return out


def meshes_by_colour(rects, corners_of, tex, kind, scale):
    """One mesh per colour, in the order the colours first appear."""
    meshes = {}
    for r in rects:
        col = r[-1]
        if col not in meshes:
            meshes[col] = Mesh(tex, kind, col, scale)
        meshes[col].quad(corners_of(r))
    return meshes


def adaptive(a0, a1, b0, b1, cell, total, colour, fine):
    """Cells over a rectangle (a 1-D run when b0 == b1): a cell of CELL units
    where the light changes by less than a step and a half across it, halved
    down to FINE units where it changes faster. Returns the cuts along each
    axis of a grid at the finest size and the colour of each fine cell."""
    na = max(1, round((a1 - a0) / fine))
    nb = max(1, round((b1 - b0) / fine)) if b1 > b0 else 1
    sa = (a1 - a0) / na
    sb = (b1 - b0) / nb if b1 > b0 else 0
    grid = [[None] * na for _ in range(nb)]
    per = max(1, round(cell / fine))

    def fill(i0, j0, n):
        i1, j1 = min(i0 + n, na), min(j0 + n, nb if b1 > b0 else 1)
        if i0 >= i1 or j0 >= j1:
            return
        ca0, ca1 = a0 + i0 * sa, a0 + i1 * sa
        cb0, cb1 = b0 + j0 * sb, b0 + j1 * sb
        if n > 1:
            # The spread of the light over the cell's corners and middle.
            lv = [total(a, b) for a in (ca0, (ca0 + ca1) / 2, ca1) for b in ((cb0, (cb0 + cb1) / 2, cb1) if sb else (b0,))]
            if max(lv) - min(lv) > SPLIT * LIGHT_BAND:
                h = (n + 1) // 2
                for di in (0, h):
                    for dj in ((0, h) if sb else (0,)):
                        fill(i0 + di, j0 + dj, h)
                return
        col = colour((ca0 + ca1) / 2, (cb0 + cb1) / 2)
        for j in range(j0, j1):
            for i in range(i0, i1):
                grid[j][i] = col

    for j in range(0, nb if b1 > b0 else 1, per):
        for i in range(0, na, per):
            fill(i, j, per)
    acuts = [a0 + i * sa for i in range(na)] + [a1]
    bcuts = ([b0 + j * sb for j in range(nb)] + [b1]) if b1 > b0 else [b0, b0]
    return acuts, bcuts, grid


# A colour that covers less than this on a floor (square units) is given to
# its neighbours: a lone cell, often one hidden under a wall or a pillar, would
# otherwise be a floor piece of its own that nobody can stand on.
MIN_FLOOR_AREA = 2.0


def absorb_small_colours(grid, cell_area):
    """Gives the cells of every colour covering less than MIN_FLOOR_AREA,
    smallest first, the neighbouring colour nearest in brightness."""
    def brightness(c):
        return sum(float(v) for v in c.split()) / 3

    while True:
        count = {}
        for row in grid:
            for c in row:
                count[c] = count.get(c, 0) + 1
        small = sorted((n, c) for c, n in count.items() if n * cell_area < MIN_FLOOR_AREA)
        if not small or len(count) == 1:
            return
        c = small[0][1]
        near = set()
        for j, row in enumerate(grid):
            for i, here in enumerate(row):
                if here != c:
                    continue
                for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    if 0 <= j + dj < len(grid) and 0 <= i + di < len(row) and grid[j + dj][i + di] != c:
                        near.add(grid[j + dj][i + di])
        to = min(near, key=lambda o: (abs(brightness(o) - brightness(c)), -count[o], o))
        for row in grid:
            for i, here in enumerate(row):
                if here == c:
                    row[i] = to


def bake_floor(words, scene):
    x0, z0, x1, z1, y, cell, ambient = (float(v) for v in words[:7])
    opts = parse_options(words[7:], scene)
    base = opts["color"]
    fine = float(opts.get("fine", cell))
    surface = Surface(scene, (0, 1, 0), ambient, [(x, y, z) for x in cuts(x0, x1, fine) for z in cuts(z0, z1, fine)])
    xs, zs, grid = adaptive(x0, x1, z0, z1, cell, lambda x, z: surface.total((x, y, z)),
                            lambda x, z: colour_words(base, surface.level((x, y, z))), fine)
    absorb_small_colours(grid, (xs[1] - xs[0]) * (zs[1] - zs[0]))
    rects = merge_grid(xs, zs, grid)
    # Corners as the compiler orders a floor's.
    meshes = meshes_by_colour(rects, lambda r: ((r[0], y, r[1]), (r[0], y, r[3]), (r[2], y, r[3]), (r[2], y, r[1])),
                              opts.get("tex", "0"), 3, float(opts.get("scale", "1")))
    order = list(meshes)
    if "first" in opts:
        fx, fz = opts["first"]
        i = min(int((fx - x0) / (x1 - x0) * (len(xs) - 1)), len(xs) - 2)
        j = min(int((fz - z0) / (z1 - z0) * (len(zs) - 1)), len(zs) - 2)
        order.remove(grid[j][i])
        order.insert(0, grid[j][i])
    return [line for col in order for line in meshes[col].lines()]


FACES = {"+x": (1, 0, 0), "-x": (-1, 0, 0), "+z": (0, 0, 1), "-z": (0, 0, -1)}


def bake_wall(axis, words, scene):
    """The wall is one box without its lit face; the lit face is split into
    strips along the wall, each coloured by the light at eye level (1.5 above
    the foot, or option `at`), and the strips of one colour make one wall
    piece."""
    x0, y0, z0, x1, y1, z1, cell, ambient = (float(v) for v in words[:8])
    face = words[8]
    opts = parse_options(words[9:], scene)
    base = opts["color"]
    normal = FACES[face]
    tex, scale = opts.get("tex", "0"), float(opts.get("scale", "1"))
    fine = float(opts.get("fine", cell))
    ym = float(opts["at"]) if "at" in opts else min(y1, y0 + 1.5)
    plane = {"+x": x1, "-x": x0, "+z": z1, "-z": z0}[face]

    def at(a):
        return (a, ym, plane) if axis == "x" else (plane, ym, a)

    lo, hi = (x0, x1) if axis == "x" else (z0, z1)
    surface = Surface(scene, normal, ambient, [at(a) for a in cuts(lo, hi, fine)])
    along, _, grid = adaptive(lo, hi, 0, 0, cell, lambda a, _: surface.total(at(a)),
                              lambda a, _: colour_words(base, surface.level(at(a))), fine)
    rects = merge_grid(along, [y0, y1], grid)

    def corners(r):
        a0, b0, a1, b1 = r[0], r[1], r[2], r[3]
        # Counter-clockwise seen from outside, as the compiler's box faces.
        if face == "+z":
            return ((a0, b0, plane), (a1, b0, plane), (a1, b1, plane), (a0, b1, plane))
        if face == "-z":
            return ((a1, b0, plane), (a0, b0, plane), (a0, b1, plane), (a1, b1, plane))
        if face == "+x":
            return ((plane, b0, a1), (plane, b0, a0), (plane, b1, a0), (plane, b1, a1))
        return ((plane, b0, a0), (plane, b0, a1), (plane, b1, a1), (plane, b1, a0))

    meshes = meshes_by_colour(rects, corners, tex, 2, scale)
    skip = [s for s in opts.get("skip", "").split(",") if s] + [face]
    # The rest of the box (its top, back and ends) in the ambient light and
    # shade at the middle of the wall: a normal of nothing faces no light.
    body = colour_words(base, Surface(scene, (0, 0, 0), ambient, []).level(((x0 + x1) / 2, ym, (z0 + z1) / 2)))
    lines = [f"box {fmt(x0)} {fmt(y0)} {fmt(z0)}   {fmt(x1)} {fmt(y1)} {fmt(z1)}  kind 2 tex {tex} scale {fmt(scale)} "
             f"color {body} skip {','.join(skip)}"]
    for col in meshes:
        lines += meshes[col].lines()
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
