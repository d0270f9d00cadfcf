// Coplanar faces drawn differently: faces are grouped by plane, and each pair
// from two pieces is clipped against each other in the plane; an overlap of
// any area whose two faces differ in texture, colour or texture coordinates is
// reported once per pair of pieces and plane.
#include "mapc/Coplanar.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

// Also the cell size of the grid in NormalKey, so changing it changes which faces are compared at
// all; DescribeOverlap uses it to tell an axis-aligned plane.
constexpr double NormalTolerance = 1e-4;
constexpr double PlaneTolerance = 1e-3;
// Overlaps smaller than this (square units) are rounding at shared edges.
constexpr double MinArea = 1e-6;

// One triangle with its unit normal N and plane N . p = D. Piece indexes map.Objects, and Uv[k]
// belongs to corner P[k]; UvAt depends on that pairing.
struct TPlaneFace {
  int32_t Piece = 0;
  TGLVectord3 N;
  double D = 0;
  TGLVectord3 P[3];
  TGLVectord2 Uv[3];
};

struct TPoint2 {
  double X, Y;
};

double Dot(const TGLVectord3& a, const TGLVectord3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TGLVectord3 Sub(const TGLVectord3& a, const TGLVectord3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TGLVectord3 Cross(const TGLVectord3& a, const TGLVectord3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// Coordinates in the plane: the normal's largest component is dropped.
int DroppedAxis(const TGLVectord3& n) {
  // In a unit normal the largest component is at least about 0.577, so the divisions by it in
  // Unflatten and in the area step stay well away from zero. Ties go to X, then Y.
  const double ax = std::fabs(n.X), ay = std::fabs(n.Y), az = std::fabs(n.Z);
  if (ax >= ay && ax >= az) return 0;
  return ay >= az ? 1 : 2;
}
TPoint2 Flatten(const TGLVectord3& p, int dropped) {
  if (dropped == 0) return {p.Y, p.Z};
  if (dropped == 1) return {p.X, p.Z};
  return {p.X, p.Y};
}

// Shoelace sum, positive for counter-clockwise corners: (0,0), (2,0), (0,2) sums to 4 and returns
// 2. An empty polygon returns 0.
double Area2(const std::vector<TPoint2>& poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const TPoint2& p = poly[i];
    const TPoint2& q = poly[(i + 1) % poly.size()];
    a += p.X * q.Y - q.X * p.Y;
  }
  return a / 2;
}

// The centre of area of a polygon (one with area, as Clip leaves it).
TPoint2 Centroid(const std::vector<TPoint2>& poly) {
  double cx = 0, cy = 0, a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const TPoint2& p = poly[i];
    const TPoint2& q = poly[(i + 1) % poly.size()];
    const double c = p.X * q.Y - q.X * p.Y;
    a += c;
    cx += (p.X + q.X) * c;
    cy += (p.Y + q.Y) * c;
  }
  return {cx / (3 * a), cy / (3 * a)};
}

// Sutherland-Hodgman: the part of subject inside the counter-clockwise convex
// polygon clip.
std::vector<TPoint2> Clip(std::vector<TPoint2> subject, const std::vector<TPoint2>& clip) {
  for (size_t i = 0; i < clip.size() && !subject.empty(); ++i) {
    const TPoint2 a = clip[i], b = clip[(i + 1) % clip.size()];
    // Positive to the left of the edge from a to b, which is the inside only while clip runs
    // counter-clockwise.
    auto side = [&](const TPoint2& p) { return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X); };
    std::vector<TPoint2> out;
    for (size_t k = 0; k < subject.size(); ++k) {
      const TPoint2 p = subject[k], q = subject[(k + 1) % subject.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      // p and q lie on different sides, so sp - sq cannot be zero: sp = 3 and sq = -1 give t =
      // 0.75. A corner exactly on the edge counts as inside and may be emitted twice, which adds
      // no area.
      if ((sp >= 0) != (sq >= 0)) {
        const double t = sp / (sp - sq);
        out.push_back({p.X + (q.X - p.X) * t, p.Y + (q.Y - p.Y) * t});
      }
    }
    subject = std::move(out);
  }
  return subject;
}

std::vector<TPoint2> Triangle2(const TPlaneFace& f, int dropped) {
  std::vector<TPoint2> t{Flatten(f.P[0], dropped), Flatten(f.P[1], dropped), Flatten(f.P[2], dropped)};
  // Flattening can mirror the triangle, and Clip needs it counter-clockwise. The swap touches only
  // this flat copy, so t may no longer match f.Uv by index; UvAt works from f.P instead.
  if (Area2(t) < 0) std::swap(t[1], t[2]);
  return t;
}

// The face's texture coordinates at a point of its plane (given flat), by
// barycentric weights of its corners.
TGLVectord2 UvAt(const TPlaneFace& f, const TPoint2& p, int dropped) {
  const TPoint2 a = Flatten(f.P[0], dropped), b = Flatten(f.P[1], dropped), c = Flatten(f.P[2], dropped);
  // det is twice the signed flat area; its sign cancels in u and v, so the corners need no
  // reordering. Triangles without area, which would make it zero, are left out by PlaneFaces. u
  // weighs corner 1, v corner 2 and w corner 0.
  const double det = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
  const double u = ((p.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (p.Y - a.Y)) / det;
  const double v = ((b.X - a.X) * (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y)) / det;
  const double w = 1 - u - v;
  return {w * f.Uv[0].U + u * f.Uv[1].U + v * f.Uv[2].U, w * f.Uv[0].V + u * f.Uv[1].V + v * f.Uv[2].V};
}

bool SameRepeat(double a, double b) {
  // Whole repeats cancel: 2.25 against 0.25 leaves 2 and matches, while 0.25 against 0.75 is half
  // a repeat off and does not.
  const double d = a - b;
  return std::fabs(d - std::nearbyint(d)) < 1e-4;
}

bool DrawnAlike(const TObjekt& a, const TObjekt& b, const TPlaneFace& fa, const TPlaneFace& fb,
                const std::vector<TPoint2>& overlap, int dropped) {
  if (a.TextureIndex != b.TextureIndex) return false;
  if (a.Color.X != b.Color.X || a.Color.Y != b.Color.Y || a.Color.Z != b.Color.Z) return false;
  for (const TPoint2& p : overlap) {
    const TGLVectord2 ua = UvAt(fa, p, dropped), ub = UvAt(fb, p, dropped);
    if (!SameRepeat(ua.U, ub.U) || !SameRepeat(ua.V, ub.V)) return false;
  }
  return true;
}

TGLVectord3 Unflatten(const TPoint2& p, int dropped, const TGLVectord3& n, double d) {
  // Solve n . q = d for the dropped coordinate.
  if (dropped == 0) return {(d - n.Y * p.X - n.Z * p.Y) / n.X, p.X, p.Y};
  if (dropped == 1) return {p.X, (d - n.X * p.X - n.Z * p.Y) / n.Y, p.Y};
  return {p.X, p.Y, (d - n.X * p.X - n.Y * p.Y) / n.Z};
}

std::vector<TPlaneFace> PlaneFaces(const TMap& map) {
  std::vector<TPlaneFace> out;
  for (size_t i = 0; i < map.Objects.size(); ++i) {
    const TObjekt* o = map.Objects[i].get();
    if (!o || o->Frames.empty()) continue;
    const auto& vs = o->Frames[0];
    for (const TFace& face : o->Faces) {
      const int32_t v[3] = {face.V0, face.V1, face.V2}, t[3] = {face.T0, face.T1, face.T2};
      bool inside = true;
      // The cast turns a negative index into a huge one, so the single comparison rejects both
      // ends of the range.
      for (int k = 0; k < 3; ++k)
        inside = inside && static_cast<uint32_t>(v[k]) < vs.size() && static_cast<uint32_t>(t[k]) < o->TexCoords.size();
      if (!inside) continue;
      TPlaneFace f;
      f.Piece = static_cast<int32_t>(i);
      for (int k = 0; k < 3; ++k) {
        f.P[k] = vs[static_cast<size_t>(v[k])];
        f.Uv[k] = o->TexCoords[static_cast<size_t>(t[k])];
      }
      // The winding decides which way the normal points. Faces back to back get opposite normals
      // and so different keys, which keeps them from being compared.
      const TGLVectord3 n = Cross(Sub(f.P[1], f.P[0]), Sub(f.P[2], f.P[0]));
      const double len = std::sqrt(Dot(n, n));
      // Written as a negation so that a NaN length is refused too; a sliver without a usable
      // normal is left out before the division.
      if (!(len > 1e-12) || !std::isfinite(len)) continue;
      f.N = {n.X / len, n.Y / len, n.Z / len};
      f.D = Dot(f.N, f.P[0]);
      out.push_back(f);
    }
  }
  return out;
}

// Rounds to whole steps so that normals can serve as a map key: (0, 0, 1) gives 0, 0, 10000.
// Negative zero rounds to the same 0.
std::tuple<long long, long long, long long> NormalKey(const TGLVectord3& n) {
  return {std::llround(n.X / NormalTolerance), std::llround(n.Y / NormalTolerance),
          std::llround(n.Z / NormalTolerance)};
}

std::string Number(double v) {
  // Rounding noise such as -1e-9, and negative zero, print as 0.
  if (std::fabs(v) < 5e-7) v = 0;
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

} // namespace

std::vector<TCoplanarOverlap> FindCoplanarOverlaps(const TMap& map) {
  std::vector<TPlaneFace> faces = PlaneFaces(map);
  // Same way of looking first, then along the plane offset.
  std::map<std::tuple<long long, long long, long long>, std::vector<size_t>> byNormal;
  for (size_t i = 0; i < faces.size(); ++i) byNormal[NormalKey(faces[i].N)].push_back(i);

  std::map<std::tuple<int32_t, int32_t, long long>, TCoplanarOverlap> found;
  for (auto& [key, list] : byNormal) {
    std::sort(list.begin(), list.end(), [&](size_t a, size_t b) { return faces[a].D < faces[b].D; });
    for (size_t i = 0; i < list.size(); ++i) {
      const TPlaneFace& fa = faces[list[i]];
      const int dropped = DroppedAxis(fa.N);
      const std::vector<TPoint2> ta = Triangle2(fa, dropped);
      // The list is sorted by D, so the first face beyond the tolerance ends the search: of the
      // offsets -6, -6 and -5.9 only the first two are compared.
      for (size_t j = i + 1; j < list.size() && faces[list[j]].D - fa.D <= PlaneTolerance; ++j) {
        const TPlaneFace& fb = faces[list[j]];
        if (fb.Piece == fa.Piece) continue;
        const std::vector<TPoint2> overlap = Clip(Triangle2(fb, dropped), ta);
        if (overlap.size() < 3) continue;
        // Flattening shrinks an area by the normal's dropped component, so dividing by it restores
        // the true size: with normal (0.6, 0, 0.8) Z is dropped and a flat area of 4 becomes 5.
        // The comparisons pick out that one component.
        const double area = std::fabs(Area2(overlap)) /
                            std::fabs(fa.N.X * (dropped == 0) + fa.N.Y * (dropped == 1) + fa.N.Z * (dropped == 2));
        if (!(area > MinArea)) continue;
        const TObjekt& a = *map.Objects[static_cast<size_t>(fa.Piece)];
        const TObjekt& b = *map.Objects[static_cast<size_t>(fb.Piece)];
        if (DrawnAlike(a, b, fa, fb, overlap, dropped)) continue;

        const TPoint2 mid = Centroid(overlap);
        const int32_t lo = std::min(fa.Piece, fb.Piece), hi = std::max(fa.Piece, fb.Piece);
        // Two quads overlapping in one plane can give several triangle pairs; the rounded offset,
        // -6000 for a plane at -6, gathers them in one entry.
        const auto k = std::make_tuple(lo, hi, std::llround(fa.D / PlaneTolerance));
        auto it = found.find(k);
        const TGLVectord3 at = Unflatten(mid, dropped, fa.N, fa.D);
        if (it == found.end()) {
          TCoplanarOverlap o;
          o.PieceA = lo;
          o.PieceB = hi;
          o.Normal = fa.N;
          o.Offset = fa.D;
          o.At = at;
          o.Area = area;
          found.emplace(k, o);
        } else {
          // The middle of the whole overlap, weighted by area.
          TCoplanarOverlap& o = it->second;
          // o.Area must still be the old sum here: area 2 at X 1 joined by area 1 at X 4 gives w =
          // 1/3, X 2 and then area 3.
          const double w = area / (o.Area + area);
          o.At = {o.At.X + (at.X - o.At.X) * w, o.At.Y + (at.Y - o.At.Y) * w, o.At.Z + (at.Z - o.At.Z) * w};
          o.Area += area;
        }
      }
    }
  }
  std::vector<TCoplanarOverlap> out;
  for (auto& [k, o] : found) out.push_back(o);
  std::sort(out.begin(), out.end(), [](const TCoplanarOverlap& a, const TCoplanarOverlap& b) {
    return std::tie(a.PieceA, a.PieceB, a.Offset) < std::tie(b.PieceA, b.PieceB, b.Offset);
  });
  return out;
}

std::vector<int> PieceSourceLines(const std::string& text) {
  std::vector<int> lines;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool inMesh = false;
  while (std::getline(in, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    if (inMesh) {
      if (w[0] == "end") inMesh = false;
      continue;
    }
    static const std::set<std::string> OnePiece = {"box", "floor", "wall", "quad", "tri", "ramp", "steps"};
    if (w[0] == "mesh") {
      inMesh = true;
      lines.push_back(number);
    } else if (OnePiece.count(w[0])) {
      lines.push_back(number);
    } else if (w[0] == "block") {
      lines.push_back(number);
      std::set<std::string> skipped;
      for (size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i] == "skip") {
          // A later skip replaces an earlier one rather than adding to it.
          skipped.clear();
          std::istringstream list(w[i + 1]);
          for (std::string s; std::getline(list, s, ',');) skipped.insert(s);
        }
      // The block's second entry is left out only when all five names are skipped, as in skip
      // -x,+x,-z,+z,-y; its line then appears once instead of twice.
      bool sides = false;
      for (const char* s : {"-x", "+x", "-z", "+z", "-y"}) sides = sides || !skipped.count(s);
      if (sides) lines.push_back(number);
    }
  }
  return lines;
}

void AttachSourceLines(std::vector<TCoplanarOverlap>& found, const TMap& map, const std::string& text) {
  const std::vector<int> lines = PieceSourceLines(text);
  // With unequal counts the lines cannot be matched to pieces, so LineA and LineB stay as they
  // were; while they are 0, DescribeOverlap names the file alone.
  if (lines.size() != map.Objects.size()) return;
  for (TCoplanarOverlap& o : found) {
    o.LineA = lines[static_cast<size_t>(o.PieceA)];
    o.LineB = lines[static_cast<size_t>(o.PieceB)];
  }
}

std::string DescribeOverlap(const TCoplanarOverlap& o, const std::string& file) {
  std::string where;
  if (o.LineA > 0)
    where = file + ":" + std::to_string(o.LineA) + " and " + file + ":" + std::to_string(o.LineB);
  else
    where = file;
  std::string plane;
  const TGLVectord3& n = o.Normal;
  const int axis = DroppedAxis(n);
  const double along = axis == 0 ? n.X : axis == 1 ? n.Y : n.Z;
  // Dividing by along undoes a normal that points down the axis: normal (0, 0, -1) with offset 6
  // is reported as z = -6.
  if (std::fabs(std::fabs(along) - 1) < NormalTolerance)
    plane = std::string(1, "xyz"[axis]) + " = " + Number(o.Offset / along);
  else
    plane = Number(n.X) + " x + " + Number(n.Y) + " y + " + Number(n.Z) + " z = " + Number(o.Offset);
  return where + ": faces in the plane " + plane + " overlap (area " + Number(o.Area) + " about " + Number(o.At.X) +
         " " + Number(o.At.Y) + " " + Number(o.At.Z) + ") but are drawn differently (pieces " +
         std::to_string(o.PieceA) + " and " + std::to_string(o.PieceB) + ")";
}
