// The grid of what the map hides, built on the CPU from the pieces' corners
// with the main view's camera (see render/Occlusion.h).
#include "render/Occlusion.h"

#include <algorithm>
#include <cmath>

#include "state/GameState.h"
#include "render/Camera.h"
#include "render/ViewVolume.h"

TOcclusionCounts OcclusionCounts;

namespace {

constexpr int GridX = 128, GridY = 72;
// Nothing covers the cell.
constexpr double Open = 2;
// How far inside a triangle, in normalised device units, the corners of a
// cell must lie (about a tenth of a pixel at 1920 pixels, a hundred times the
// driver's snapping to the sub-pixel grid), and how much farther than a
// bound a depth must be: thousands of steps of a 24-bit depth buffer.
constexpr double EdgeMargin = 1e-4, DepthMargin = 1e-5, BoxDepthMargin = 1e-4;

struct TPieceSpan {
  bool Hideable = false; // every corner finite and in front of the near plane
  double Lo[2] = {0, 0}, Hi[2] = {0, 0};
  double Nearest = 0, Margin = 0;
};

struct TGrid {
  bool Ready = false;
  double Clip[16] = {};
  std::vector<double> Depth; // GridX * GridY, row by row from the bottom
  std::vector<TPieceSpan> Pieces;
};

TGrid Grid;

// The box round each piece's corners, found once per map.
struct TPieceBoxes {
  uint64_t MapSerial = 0;
  size_t Pieces = 0, Vertices = 0;
  std::vector<double> Box; // lo x, y, z, hi x, y, z per piece
  std::vector<char> Finite;
};

TPieceBoxes Boxes;

void RefreshBoxes() {
  size_t vertices = 0;
  for (const auto& piece : GameMap->Objects)
    if (piece && !piece->Frames.empty()) vertices += piece->Frames[0].size();
  if (Boxes.MapSerial == GameMap->Serial && Boxes.Pieces == GameMap->Objects.size() && Boxes.Vertices == vertices)
    return;
  Boxes.MapSerial = GameMap->Serial;
  Boxes.Pieces = GameMap->Objects.size();
  Boxes.Vertices = vertices;
  Boxes.Box.assign(Boxes.Pieces * 6, 0.0);
  Boxes.Finite.assign(Boxes.Pieces, 0);
  for (size_t i = 0; i < Boxes.Pieces; ++i) {
    const TObjekt* piece = GameMap->Objects[i].get();
    if (!piece || piece->Frames.empty()) continue;
    double* b = &Boxes.Box[i * 6];
    b[0] = b[1] = b[2] = HUGE_VAL;
    b[3] = b[4] = b[5] = -HUGE_VAL;
    bool finite = true;
    for (const TGLVectord3& v : piece->Frames[0]) {
      const double c[3] = {v.X, v.Y, v.Z};
      for (int k = 0; k < 3; ++k) {
        finite = finite && std::isfinite(c[k]);
        b[k] = std::min(b[k], c[k]);
        b[3 + k] = std::max(b[3 + k], c[k]);
      }
    }
    Boxes.Finite[i] = finite && !piece->Frames[0].empty();
  }
}

// A corner through the clip matrix, as normalised device coordinates and the
// window depth (0 .. 1 over the depth range).
struct TProjected {
  double X, Y, D;
  bool InFront;   // in front of the near plane by a margin
  bool BeforeFar; // before the far plane by a margin
};

TProjected Project(const double m[16], double x, double y, double z) {
  const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
  const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
  TProjected p{0, 0, 0, false, false};
  if (!(cw > 1e-6) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cz)) return p;
  p.X = cx / cw;
  p.Y = cy / cw;
  const double nz = cz / cw;
  p.D = 0.5 * nz + 0.5;
  p.InFront = nz > -1 + 1e-6 && std::isfinite(p.X) && std::isfinite(p.Y);
  p.BeforeFar = nz < 1 - 1e-6;
  return p;
}

double CellEdge(int i, int n) { return -1 + 2 * static_cast<double>(i) / n; }

int CellBelow(double v, int n) { return std::clamp(static_cast<int>(std::floor((v + 1) * 0.5 * n)), 0, n - 1); }

// Cells whose rectangle overlaps lo .. hi (already clamped to the screen).
void CellRange(const double lo[2], const double hi[2], int& x0, int& x1, int& y0, int& y1) {
  x0 = CellBelow(lo[0], GridX);
  x1 = CellBelow(hi[0], GridX);
  y0 = CellBelow(lo[1], GridY);
  y1 = CellBelow(hi[1], GridY);
}

// The depth margin of a triangle: the plane of its depths over the screen
// can be evaluated with an error that grows with its slope.
double TriangleMargin(const TProjected& a, const TProjected& b, const TProjected& c) {
  const double ux = b.X - a.X, uy = b.Y - a.Y, ud = b.D - a.D;
  const double vx = c.X - a.X, vy = c.Y - a.Y, vd = c.D - a.D;
  const double det = ux * vy - uy * vx;
  const double ex = std::max({a.X, b.X, c.X}) - std::min({a.X, b.X, c.X});
  const double ey = std::max({a.Y, b.Y, c.Y}) - std::min({a.Y, b.Y, c.Y});
  if (!(std::fabs(det) > 1e-14)) return HUGE_VAL;
  const double gx = (ud * vy - uy * vd) / det, gy = (ux * vd - ud * vx) / det;
  return DepthMargin + 1e-6 * (std::fabs(gx) * (ex + 1) + std::fabs(gy) * (ey + 1));
}

// Marks every cell that the convex polygon (a triangle, or two triangles
// that share an edge) covers whole with the farthest depth of its corners
// (the depths across a triangle lie between those of its corners).
void Cover(const TProjected* const* v, int n, double margin) {
  if (!std::isfinite(margin)) return;
  double area = 0;
  for (int k = 0; k < n; ++k) {
    const TProjected& p = *v[k];
    const TProjected& q = *v[(k + 1) % n];
    area += p.X * q.Y - q.X * p.Y;
  }
  if (!(std::fabs(area) > 1e-12)) return;
  const double sign = area > 0 ? 1 : -1;
  double nx[4], ny[4], off[4];
  double reach = 0, far = -HUGE_VAL;
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (int k = 0; k < n; ++k) {
    reach = std::max({reach, std::fabs(v[k]->X), std::fabs(v[k]->Y)});
    far = std::max(far, v[k]->D);
    lo[0] = std::min(lo[0], v[k]->X);
    lo[1] = std::min(lo[1], v[k]->Y);
    hi[0] = std::max(hi[0], v[k]->X);
    hi[1] = std::max(hi[1], v[k]->Y);
  }
  const double edgeMargin = EdgeMargin + 1e-6 * reach;
  for (int k = 0; k < n; ++k) {
    const TProjected& p = *v[k];
    const TProjected& q = *v[(k + 1) % n];
    // Inside where nx x + ny y + off >= 0, with (nx, ny) of unit length.
    const double ex = q.X - p.X, ey = q.Y - p.Y;
    const double len = std::sqrt(ex * ex + ey * ey);
    if (!(len > 0)) return;
    nx[k] = -ey * sign / len;
    ny[k] = ex * sign / len;
    off[k] = -(nx[k] * p.X + ny[k] * p.Y) - edgeMargin;
  }
  far += margin;
  lo[0] = std::max(-1.0, lo[0]);
  lo[1] = std::max(-1.0, lo[1]);
  hi[0] = std::min(1.0, hi[0]);
  hi[1] = std::min(1.0, hi[1]);
  if (!(lo[0] < hi[0] && lo[1] < hi[1])) return;
  int x0, x1, y0, y1;
  CellRange(lo, hi, x0, x1, y0, y1);
  const double hw = 1.0 / GridX, hh = 1.0 / GridY;
  // Row by row: each edge bounds the centres of the cells it leaves whole on
  // its inner side from one side; the cells between the bounds are tested
  // again one by one, so that rounding in the bounds cannot let one in.
  for (int j = y0; j <= y1; ++j) {
    const double cy = CellEdge(j, GridY) + hh;
    double from = CellEdge(x0, GridX) + hw, to = CellEdge(x1, GridX) + hw;
    for (int k = 0; k < n; ++k) {
      const double rest = ny[k] * cy + off[k] - std::fabs(nx[k]) * hw - std::fabs(ny[k]) * hh;
      if (nx[k] > 0)
        from = std::max(from, -rest / nx[k]);
      else if (nx[k] < 0)
        to = std::min(to, -rest / nx[k]);
      else if (rest < 0)
        to = from - 1;
    }
    if (!(from <= to)) continue;
    const int i0 = std::max(x0, static_cast<int>(std::floor((from - hw + 1) * 0.5 * GridX)) - 1);
    const int i1 = std::min(x1, static_cast<int>(std::ceil((to - hw + 1) * 0.5 * GridX)) + 1);
    for (int i = i0; i <= i1; ++i) {
      const double cx = CellEdge(i, GridX) + hw;
      bool inside = true;
      for (int k = 0; k < n && inside; ++k)
        inside = nx[k] * cx + ny[k] * cy + off[k] - std::fabs(nx[k]) * hw - std::fabs(ny[k]) * hh >= 0;
      if (!inside) continue;
      double& cell = Grid.Depth[static_cast<size_t>(j) * GridX + static_cast<size_t>(i)];
      cell = std::min(cell, far);
    }
  }
}

// The quad of two triangles that share an edge, when it is convex on the
// screen: then it is their union. False otherwise.
bool JoinedQuad(const int32_t a[3], const int32_t b[3], const std::vector<TProjected>& corners,
                const TProjected* quad[4]) {
  for (int k = 0; k < 3; ++k) {
    const int32_t x = a[k], y = a[(k + 1) % 3];
    for (int j = 0; j < 3; ++j)
      if (b[j] == y && b[(j + 1) % 3] == x) { // the shared edge, the other way round in b
        const int32_t d = b[(j + 2) % 3];
        if (d == a[(k + 2) % 3]) return false;
        const int32_t order[4] = {a[k], d, a[(k + 1) % 3], a[(k + 2) % 3]};
        for (int m = 0; m < 4; ++m) quad[m] = &corners[static_cast<size_t>(order[m])];
        int turns = 0;
        for (int m = 0; m < 4; ++m) {
          const TProjected& p = *quad[m];
          const TProjected& q = *quad[(m + 1) % 4];
          const TProjected& r = *quad[(m + 2) % 4];
          const double cross = (q.X - p.X) * (r.Y - q.Y) - (q.Y - p.Y) * (r.X - q.X);
          if (!(std::fabs(cross) > 1e-12)) return false;
          turns += cross > 0 ? 1 : -1;
        }
        return turns == 4 || turns == -4;
      }
  }
  return false;
}

// Whether every cell that lo .. hi (widened) overlaps holds a depth below
// the limit; true as well when the rectangle misses the screen.
bool CellsBelow(double lo0, double lo1, double hi0, double hi1, double limit) {
  const double reach = std::max({std::fabs(lo0), std::fabs(lo1), std::fabs(hi0), std::fabs(hi1)});
  const double margin = EdgeMargin + 1e-6 * reach;
  const double lo[2] = {std::max(-1.0, lo0 - margin), std::max(-1.0, lo1 - margin)};
  const double hi[2] = {std::min(1.0, hi0 + margin), std::min(1.0, hi1 + margin)};
  if (!(lo[0] <= hi[0] && lo[1] <= hi[1])) return true;
  int x0, x1, y0, y1;
  CellRange(lo, hi, x0, x1, y0, y1);
  for (int j = y0; j <= y1; ++j)
    for (int i = x0; i <= x1; ++i)
      if (!(Grid.Depth[static_cast<size_t>(j) * GridX + static_cast<size_t>(i)] < limit)) return false;
  return true;
}

// a = a b for 4 x 4 matrices stored column by column.
void Multiply(double a[16], const double b[16]) {
  double r[16];
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  std::copy(r, r + 16, a);
}

void Rotation(double m[16], double degrees, int axis) {
  constexpr double Pi = 3.14159265358979323846;
  const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180);
  std::fill(m, m + 16, 0.0);
  m[0] = m[5] = m[10] = m[15] = 1;
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  m[u * 4 + u] = c;
  m[v * 4 + v] = c;
  m[u * 4 + v] = s;  // column u, row v
  m[v * 4 + u] = -s; // column v, row u
}

// The projection and modelview BeginMainView sets, in double precision.
void MainClip(double m[16]) {
  constexpr double Pi = 3.14159265358979323846;
  const TCameraDescription camera = MainCamera();
  const double aspect = static_cast<double>(ViewWidth) / static_cast<double>(ViewHeight);
  const double f = 1 / std::tan(camera.FieldOfView / 2 * Pi / 180);
  const double n = camera.NearPlane, fa = camera.FarPlane;
  std::fill(m, m + 16, 0.0);
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (fa + n) / (n - fa);
  m[11] = -1;
  m[14] = 2 * fa * n / (n - fa);
  double r[16];
  Rotation(r, -CameraPitch, 0);
  Multiply(m, r);
  Rotation(r, -CameraYaw, 1);
  Multiply(m, r);
  double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -PlayerX, -PlayerY - camera.EyeHeight, -PlayerZ, 1};
  Multiply(m, t);
}

} // namespace

void ClearOcclusion() { Grid.Ready = false; }

bool OcclusionReady() { return Grid.Ready; }

const double* OcclusionClip() { return Grid.Clip; }

void BuildOcclusion(bool worldFirst) {
  Grid.Ready = false;
  if (!worldFirst || !GameMap || ViewWidth <= 0 || ViewHeight <= 0) return;
  MainClip(Grid.Clip);
  for (double v : Grid.Clip)
    if (!std::isfinite(v)) return;
  Grid.Depth.assign(static_cast<size_t>(GridX) * GridY, Open);
  Grid.Pieces.assign(GameMap->Objects.size(), TPieceSpan{});
  RefreshBoxes();
  static std::vector<TProjected> corners;
  for (size_t index = 0; index < GameMap->Objects.size(); ++index) {
    const TObjekt* piece = GameMap->Objects[index].get();
    TPieceSpan& span = Grid.Pieces[index];
    // Wholly outside the view: it covers nothing and shows nowhere.
    const bool outside = piece && Boxes.Finite[index] &&
                         OutsideView(Grid.Clip, &Boxes.Box[index * 6], &Boxes.Box[index * 6 + 3]);
    if (!piece || piece->Frames.empty() || outside) {
      span.Hideable = true; // draws nothing
      span.Lo[0] = span.Lo[1] = 2;
      span.Hi[0] = span.Hi[1] = -2;
      continue;
    }
    const auto& vertices = piece->Frames[0];
    corners.clear();
    span.Hideable = true;
    span.Lo[0] = span.Lo[1] = HUGE_VAL;
    span.Hi[0] = span.Hi[1] = -HUGE_VAL;
    span.Nearest = HUGE_VAL;
    for (const TGLVectord3& v : vertices) {
      const TProjected p = Project(Grid.Clip, v.X, v.Y, v.Z);
      corners.push_back(p);
    }
    const size_t vertexCount = vertices.size(), texCoordCount = piece->TexCoords.size();
    // The face before, when it can cover cells: with this one it may make a
    // convex quad that covers cells neither covers alone.
    bool previousUsable = false;
    int32_t previous[3] = {0, 0, 0};
    double previousMargin = 0;
    for (const TFace& face : piece->Faces) {
      const int32_t vi[3] = {face.V0, face.V1, face.V2};
      const int32_t ti[3] = {face.T0, face.T1, face.T2};
      bool inside = true;
      for (int k = 0; k < 3; ++k)
        inside = inside && static_cast<uint32_t>(vi[k]) < vertexCount && static_cast<uint32_t>(ti[k]) < texCoordCount;
      if (!inside) { // not drawn either
        previousUsable = false;
        continue;
      }
      const TProjected& a = corners[static_cast<size_t>(vi[0])];
      const TProjected& b = corners[static_cast<size_t>(vi[1])];
      const TProjected& c = corners[static_cast<size_t>(vi[2])];
      if (!a.InFront || !b.InFront || !c.InFront) {
        span.Hideable = false;
        previousUsable = false;
        continue;
      }
      const double margin = TriangleMargin(a, b, c);
      for (const TProjected* p : {&a, &b, &c}) {
        span.Lo[0] = std::min(span.Lo[0], p->X);
        span.Lo[1] = std::min(span.Lo[1], p->Y);
        span.Hi[0] = std::max(span.Hi[0], p->X);
        span.Hi[1] = std::max(span.Hi[1], p->Y);
        span.Nearest = std::min(span.Nearest, p->D);
      }
      // A sliver without a usable slope: the driver's depths across it are
      // not bounded by its corners', so the piece is never hidden.
      if (!std::isfinite(margin)) {
        previousUsable = false;
        span.Hideable = false;
        continue;
      }
      span.Margin = std::max(span.Margin, margin);
      if (!a.BeforeFar || !b.BeforeFar || !c.BeforeFar) {
        previousUsable = false;
        continue;
      }
      const TProjected* triangle[3] = {&a, &b, &c};
      Cover(triangle, 3, margin);
      const TProjected* quad[4];
      if (previousUsable && JoinedQuad(previous, vi, corners, quad)) Cover(quad, 4, std::max(margin, previousMargin));
      previousUsable = true;
      std::copy(vi, vi + 3, previous);
      previousMargin = margin;
    }
  }
  Grid.Ready = true;
  ++OcclusionCounts.Frames;
}

bool MapPieceHidden(size_t index) {
  if (!Grid.Ready || index >= Grid.Pieces.size()) return false;
  const TPieceSpan& s = Grid.Pieces[index];
  if (!s.Hideable) return false;
  if (!(s.Lo[0] <= s.Hi[0])) return true; // no triangle to draw
  return CellsBelow(s.Lo[0], s.Lo[1], s.Hi[0], s.Hi[1], s.Nearest - s.Margin);
}

bool BoxHidden(const double m[16], const double lo[3], const double hi[3]) {
  if (!Grid.Ready) return false;
  double l[2] = {HUGE_VAL, HUGE_VAL}, h[2] = {-HUGE_VAL, -HUGE_VAL}, nearest = HUGE_VAL;
  for (int corner = 0; corner < 8; ++corner) {
    const TProjected p = Project(m, corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]);
    if (!p.InFront) return false;
    l[0] = std::min(l[0], p.X);
    l[1] = std::min(l[1], p.Y);
    h[0] = std::max(h[0], p.X);
    h[1] = std::max(h[1], p.Y);
    nearest = std::min(nearest, p.D);
  }
  return CellsBelow(l[0], l[1], h[0], h[1], nearest - BoxDepthMargin);
}
