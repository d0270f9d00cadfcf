// Building the face grid. A face is entered in every cell that its X-Z bounds,
// widened by a margin, overlap. The margin covers what a probe may reach
// (WallReach) plus a generous bound on the rounding of the ray test, so
// a face outside a point's cell, or outside its widened bounds, cannot be hit
// from that point by the very same floating-point computation. Candidates
// come in list order, so ties and the order of pushes are the scan's.
#include "game/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/GameState.h"
#include "game/Geometry.h"
#include "world/Map.h"

bool UseSpatialIndex = true;

namespace {
constexpr double Eps = std::numeric_limits<double>::epsilon();
// The ray test's barycentric coordinates and distance carry an error of a few
// Eps times the face's condition (size squared over the determinant); the
// margin takes ten thousand times that, and faces whose condition would make
// even that bound weak are tested from everywhere.
constexpr double Headroom = 1e4;
constexpr double MaxCondition = 1e8;
// Beyond this a face's products may lose the range they need, or its bounds
// would stretch the grid over nothing: it goes into the always-tested list.
constexpr double MaxCoordinate = 1e12;
// The ray test calls a face parallel when |det| < 1e-6; det depends only on
// the face and the probe direction, so such a face is never hit. Half of that
// keeps the decision away from the boundary whatever the compiler contracts.
constexpr double NeverHitDet = 0.5e-6;

constexpr int32_t MaxCellsPerSide = 2048;

std::unique_ptr<TSpatialIndex> Index;

enum class TPlace { Never, Grid, Always };

double Length(TGLVectord3 v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }

// Where a face goes for rays along Dir that count up to Reach from the origin.
TPlace Place(const TGLVectord3& V0, const TGLVectord3& V1, const TGLVectord3& V2, TGLVectord3 Dir,
             double Reach, TFaceGrid::TBounds& out) {
  const TGLVectord3* corners[3] = {&V0, &V1, &V2};
  double maxAbs = 0;
  for (const TGLVectord3* c : corners)
    for (double v : {c->X, c->Y, c->Z}) {
      if (!(std::fabs(v) <= MaxCoordinate)) return TPlace::Always;
      maxAbs = std::max(maxAbs, std::fabs(v));
    }

  const TGLVectord3 E1 = VectorDifference(V1, V0), E2 = VectorDifference(V2, V0);
  const double det = DotProduct(E1, CrossProduct(Dir, E2));
  if (std::fabs(det) < NeverHitDet) return TPlace::Never;

  const double size = std::max({Length(E1), Length(E2), Length(VectorDifference(V2, V1))});
  const double span = size + Reach;
  const double condition = span * size / std::fabs(det);
  if (!(condition <= MaxCondition)) return TPlace::Always;

  const double margin = Reach * (1 + 1e-6) + Headroom * Eps * span * condition + 1e-12 * maxAbs;
  out.X0 = std::min({V0.X, V1.X, V2.X}) - margin;
  out.X1 = std::max({V0.X, V1.X, V2.X}) + margin;
  out.Z0 = std::min({V0.Z, V1.Z, V2.Z}) - margin;
  out.Z1 = std::max({V0.Z, V1.Z, V2.Z}) + margin;
  return TPlace::Grid;
}
} // namespace

void TFaceGrid::Build(std::vector<TBounds> bounds, const std::vector<bool>& inGrid) {
  *this = TFaceGrid();
  Bounds = std::move(bounds);
  std::vector<uint32_t> grid;
  for (size_t id = 0; id < Bounds.size(); ++id)
    (inGrid[id] ? grid : Always).push_back(static_cast<uint32_t>(id));

  // A face that covers a large part of the grid is tested from everywhere
  // instead of filling every cell, and the grid is laid out again without it,
  // so that one vast face does not coarsen the cells of all the others.
  std::vector<TSpan> spans;
  for (int layout = 0; !grid.empty(); ++layout) {
    Layout(grid, spans);
    const double bigFace = std::max(16.0, static_cast<double>(CellCount()) / 4);
    std::vector<uint32_t> rest;
    std::vector<TSpan> restSpans;
    for (size_t k = 0; k < grid.size(); ++k) {
      if (layout < 2 && spans[k].Cells() > bigFace) {
        Always.push_back(grid[k]);
      } else {
        rest.push_back(grid[k]);
        restSpans.push_back(spans[k]);
      }
    }
    if (rest.size() == grid.size()) break;
    grid = std::move(rest);
    spans = std::move(restSpans);
  }
  double entries = 0;
  for (const TSpan& s : spans) entries += s.Cells();
  // Cell offsets are 32-bit; a table that large would be no index anyway.
  if (entries > 2e9) {
    Always.insert(Always.end(), grid.begin(), grid.end());
    grid.clear();
  }
  std::sort(Always.begin(), Always.end());
  if (grid.empty()) {
    MinX = MinZ = 1;
    MaxX = MaxZ = 0;
    CellsX = CellsZ = 0;
    return;
  }

  std::vector<uint32_t> counts(CellCount(), 0);
  for (const TSpan& s : spans)
    for (int32_t z = s.Z0; z <= s.Z1; ++z)
      for (int32_t x = s.X0; x <= s.X1; ++x) ++counts[Cell(x, z)];
  CellStart.assign(CellCount() + 1, 0);
  for (size_t c = 0; c < CellCount(); ++c) CellStart[c + 1] = CellStart[c] + counts[c];
  CellFaces.resize(CellStart.back());
  std::vector<uint32_t> fill(CellStart.begin(), CellStart.end() - 1);
  // The faces are entered in ascending id order, so every cell lists them in
  // piece and face order.
  for (size_t k = 0; k < grid.size(); ++k) {
    const TSpan& s = spans[k];
    for (int32_t z = s.Z0; z <= s.Z1; ++z)
      for (int32_t x = s.X0; x <= s.X1; ++x) CellFaces[fill[Cell(x, z)]++] = grid[k];
  }
}

void TFaceGrid::Layout(const std::vector<uint32_t>& grid, std::vector<TSpan>& spans) {
  MinX = MinZ = std::numeric_limits<double>::infinity();
  MaxX = MaxZ = -std::numeric_limits<double>::infinity();
  std::vector<double> sizes;
  sizes.reserve(grid.size());
  for (uint32_t id : grid) {
    const TBounds& b = Bounds[id];
    MinX = std::min(MinX, b.X0);
    MaxX = std::max(MaxX, b.X1);
    MinZ = std::min(MinZ, b.Z0);
    MaxZ = std::max(MaxZ, b.Z1);
    sizes.push_back(std::max(b.X1 - b.X0, b.Z1 - b.Z0));
  }

  // Cells about as large as a typical face, and not fewer than faces would
  // fill one each.
  const double extentX = MaxX - MinX, extentZ = MaxZ - MinZ;
  auto middle = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2);
  std::nth_element(sizes.begin(), middle, sizes.end());
  double cell = std::max({*middle, std::sqrt(extentX * extentZ / static_cast<double>(grid.size())),
                          std::max(extentX, extentZ) / MaxCellsPerSide});
  if (!(cell > 0)) cell = 1;

  spans.resize(grid.size());
  for (int attempt = 0;; ++attempt) {
    InvCell = 1 / cell;
    CellsX = std::min<int32_t>(MaxCellsPerSide, static_cast<int32_t>(extentX * InvCell) + 1);
    CellsZ = std::min<int32_t>(MaxCellsPerSide, static_cast<int32_t>(extentZ * InvCell) + 1);
    double entries = 0;
    for (size_t k = 0; k < grid.size(); ++k) {
      const TBounds& b = Bounds[grid[k]];
      spans[k] = {CellOf(b.X0 - MinX, CellsX), CellOf(b.X1 - MinX, CellsX), CellOf(b.Z0 - MinZ, CellsZ),
                  CellOf(b.Z1 - MinZ, CellsZ)};
      entries += spans[k].Cells();
    }
    // Keep the table within a few entries per face and cell.
    if (entries <= 8.0 * static_cast<double>(grid.size()) + 4.0 * static_cast<double>(CellCount()) ||
        attempt == 8)
      break;
    cell *= 2;
  }
}

void BuildSpatialIndex() {
  Index.reset();
  if (!GameMap) return;
  auto index = std::make_unique<TSpatialIndex>();
  index->MapSerial = GameMap->Serial;
  index->PieceCount = GameMap->Objects.size();

  std::vector<TFaceGrid::TBounds> floorBounds, wallBounds, topBounds, sideBounds;
  std::vector<bool> floorInGrid, wallInGrid, topInGrid, sideInGrid;
  const auto& pieces = GameMap->Objects;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i]) continue;
    const TObjekt& piece = *pieces[i];
    if (piece.PieceKind != FloorPiece && piece.PieceKind != WallPiece) continue;
    for (const TFace& face : piece.Faces) {
      TGLVectord3 V0, V1, V2;
      if (!GetFaceCorners(piece, face, V0, V1, V2)) continue;
      TFaceGrid::TBounds b{};
      if (piece.PieceKind == FloorPiece) {
        double Nx, Nz;
        TFaceGrid::TBounds sb{};
        if (WallFaceNormal(V0, V1, V2, Nx, Nz)) {
          // Its side view, for the ways that may cross it.
          const TPlace side = Place(V0, V1, V2, {Nx, 0, Nz}, 0, sb);
          if (side != TPlace::Never) {
            index->FloorSideFaces.push_back({V0, V1, V2, Nx, Nz});
            sideBounds.push_back(sb);
            sideInGrid.push_back(side == TPlace::Grid);
          }
        }
        const TPlace place = Place(V0, V1, V2, {0, -1, 0}, 0, b);
        if (place == TPlace::Never) continue;
        index->FloorFaces.push_back({V0, V1, V2, static_cast<int32_t>(i)});
        floorBounds.push_back(b);
        floorInGrid.push_back(place == TPlace::Grid);
      } else {
        double Nx, Nz;
        if (!WallFaceNormal(V0, V1, V2, Nx, Nz)) {
          // A face that never pushes is a top, found by the vertical ray.
          const TPlace place = Place(V0, V1, V2, {0, -1, 0}, 0, b);
          if (place == TPlace::Never) continue;
          index->WallTopFaces.push_back({V0, V1, V2, static_cast<int32_t>(i)});
          topBounds.push_back(b);
          topInGrid.push_back(place == TPlace::Grid);
          continue;
        }
        // The reverse probe has the same determinant with the sign changed.
        const TPlace place = Place(V0, V1, V2, {Nx, 0, Nz}, WallReach, b);
        if (place == TPlace::Never) continue;
        index->WallFaces.push_back({V0, V1, V2, Nx, Nz});
        wallBounds.push_back(b);
        wallInGrid.push_back(place == TPlace::Grid);
      }
    }
  }
  // Face ids are 32-bit; a map beyond that is simply scanned.
  constexpr size_t MaxFaces = std::numeric_limits<uint32_t>::max();
  if (index->FloorFaces.size() >= MaxFaces || index->WallFaces.size() >= MaxFaces ||
      index->WallTopFaces.size() >= MaxFaces || index->FloorSideFaces.size() >= MaxFaces)
    return;
  index->Floors.Build(std::move(floorBounds), floorInGrid);
  index->Walls.Build(std::move(wallBounds), wallInGrid);
  index->WallTops.Build(std::move(topBounds), topInGrid);
  index->FloorSides.Build(std::move(sideBounds), sideInGrid);
  Index = std::move(index);
}

void DropSpatialIndex() { Index.reset(); }

const TSpatialIndex* ActiveSpatialIndex() {
  const TSpatialIndex* index = Index.get();
  if (!UseSpatialIndex || !index || !GameMap || index->MapSerial != GameMap->Serial ||
      index->PieceCount != GameMap->Objects.size())
    return nullptr;
  return index;
}
