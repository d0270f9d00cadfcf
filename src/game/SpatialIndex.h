// A uniform grid over X-Z of GameMap's floor and wall faces, so that the floor
// query and the wall probes test only the faces that can be hit from a point.
// StartMap builds it once per map; FloorQuery and Physics query it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/Geometry.h"
#include "state/GameState.h"
#include "world/Definitions.h"
#include "world/Types.h"

class TMap;

// How far a wall face reaches: the wall probes count a hit up to this
// distance and hold an actor this far from the face (Physics), and the grid
// widens every wall face's bounds by it.
constexpr double WallReach = 0.2;

// When false, or when no index was built for the map in play, the floor query
// and the wall probes test every face (the benchmarks and the differential
// test compare the two).
extern bool UseSpatialIndex;

// Indexes the pieces of GameMap as they are now; without a map it drops the
// index. Whoever replaces GameMap or edits its pieces builds again: the index
// serves only the map it was built for (same Serial), with the same piece
// count; any other map is scanned.
void BuildSpatialIndex();
void DropSpatialIndex();

struct TFloorFace {
  TGLVectord3 V0, V1, V2;
  int32_t Piece; // index in GameMap.Objects
};

struct TWallFace {
  TGLVectord3 V0, V1, V2;
  double Nx, Nz; // unit horizontal normal, the first probe direction
};

// Faces of one kind (ids into the index's face list, ascending = list order)
// binned into square cells by their widened X-Z bounds. Faces whose bounds are
// not finite, absurdly large or whose ray test is ill-conditioned go into
// Always and are tested from every point.
class TFaceGrid {
public:
  struct TBounds {
    double X0, X1, Z0, Z1;
  };

  // Calls Visit(id) for every face that may be hit from (X, Z), in ascending
  // id order: the cell's faces whose bounds contain the point, merged with
  // Always. X and Z must be finite.
  template <class TVisit>
  void ForEachCandidate(double X, double Z, TVisit&& Visit) const {
    const uint32_t *a = nullptr, *aEnd = nullptr;
    if (X >= MinX && X <= MaxX && Z >= MinZ && Z <= MaxZ) {
      const size_t cell = Cell(CellOf(X - MinX, CellsX), CellOf(Z - MinZ, CellsZ));
      a = CellFaces.data() + CellStart[cell];
      aEnd = CellFaces.data() + CellStart[cell + 1];
    }
    const uint32_t *b = Always.data(), *bEnd = b + Always.size();
    while (a != aEnd || b != bEnd) {
      if (b == bEnd || (a != aEnd && *a < *b)) {
        const uint32_t id = *a++;
        const TBounds& r = Bounds[id];
        if (X < r.X0 || X > r.X1 || Z < r.Z0 || Z > r.Z1) continue;
        Visit(id);
      } else {
        Visit(*b++);
      }
    }
  }

  // Calls Visit(id) once for every face that may be hit from a point of the
  // rectangle [X0, X1] x [Z0, Z1], in ascending id order: the faces of the
  // cells it covers whose bounds overlap it, merged with Always. The bounds
  // must be finite.
  template <class TVisit>
  void ForEachCandidateIn(double X0, double X1, double Z0, double Z1, TVisit&& Visit) const {
    std::vector<uint32_t>& ids = Scratch;
    ids.clear();
    if (X1 >= MinX && X0 <= MaxX && Z1 >= MinZ && Z0 <= MaxZ) {
      const int32_t cx0 = CellOf(std::max(X0 - MinX, 0.0), CellsX), cx1 = CellOf(std::min(X1, MaxX) - MinX, CellsX);
      const int32_t cz0 = CellOf(std::max(Z0 - MinZ, 0.0), CellsZ), cz1 = CellOf(std::min(Z1, MaxZ) - MinZ, CellsZ);
      if (cx0 == cx1 && cz0 == cz1) {
        // One cell, whose list is in id order already: merged as it stands.
        const size_t cell = Cell(cx0, cz0);
        const uint32_t *a = CellFaces.data() + CellStart[cell], *aEnd = CellFaces.data() + CellStart[cell + 1];
        const uint32_t *b = Always.data(), *bEnd = b + Always.size();
        while (a != aEnd || b != bEnd) {
          if (b == bEnd || (a != aEnd && *a < *b)) {
            const uint32_t id = *a++;
            const TBounds& r = Bounds[id];
            if (X1 < r.X0 || X0 > r.X1 || Z1 < r.Z0 || Z0 > r.Z1) continue;
            Visit(id);
          } else {
            Visit(*b++);
          }
        }
        return;
      }
      for (int32_t z = cz0; z <= cz1; ++z)
        for (int32_t x = cx0; x <= cx1; ++x) {
          const size_t cell = Cell(x, z);
          for (uint32_t k = CellStart[cell]; k < CellStart[cell + 1]; ++k) {
            const uint32_t id = CellFaces[k];
            const TBounds& r = Bounds[id];
            if (X1 < r.X0 || X0 > r.X1 || Z1 < r.Z0 || Z0 > r.Z1) continue;
            ids.push_back(id);
          }
        }
    }
    ids.insert(ids.end(), Always.begin(), Always.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Visit must not query the grid again: the list is the grid's own.
    for (uint32_t id : ids) Visit(id);
  }

  // Bins the faces: bounds[id] holds the widened bounds of a face with
  // inGrid[id] set; the others go into Always.
  void Build(std::vector<TBounds> bounds, const std::vector<bool>& inGrid);

  size_t CellCount() const { return static_cast<size_t>(CellsX) * static_cast<size_t>(CellsZ); }
  size_t AlwaysCount() const { return Always.size(); }
  size_t EntryCount() const { return CellFaces.size(); }

private:
  struct TSpan {
    int32_t X0, X1, Z0, Z1; // cells covered, inclusive
    double Cells() const { return static_cast<double>(X1 - X0 + 1) * static_cast<double>(Z1 - Z0 + 1); }
  };
  // Places the grid over the bounds of the given faces and finds the cells
  // each of them covers.
  void Layout(const std::vector<uint32_t>& grid, std::vector<TSpan>& spans);
  size_t Cell(int32_t x, int32_t z) const {
    return static_cast<size_t>(z) * static_cast<size_t>(CellsX) + static_cast<size_t>(x);
  }

  // Rounding is monotonic, so a point inside a face's bounds always falls
  // into one of the cells the face was entered in.
  int32_t CellOf(double offset, int32_t cells) const {
    const double f = offset * InvCell;
    return f < static_cast<double>(cells) ? static_cast<int32_t>(f) : cells - 1;
  }

  // Empty grid: no point lies inside, so only Always is visited.
  double MinX = 1, MaxX = 0, MinZ = 1, MaxZ = 0, InvCell = 1;
  int32_t CellsX = 0, CellsZ = 0;
  std::vector<uint32_t> CellStart{0}; // CellsX * CellsZ + 1 offsets into CellFaces
  std::vector<uint32_t> CellFaces;
  std::vector<uint32_t> Always;
  std::vector<TBounds> Bounds;
  mutable std::vector<uint32_t> Scratch; // ForEachCandidateIn's list, kept for its capacity
};

struct TSpatialIndex {
  uint64_t MapSerial = 0; // TMap::Serial of the map it was built for
  size_t PieceCount = 0;
  std::vector<TFloorFace> FloorFaces;
  TFaceGrid Floors;
  std::vector<TWallFace> WallFaces;
  TFaceGrid Walls;
  // The horizontal faces of the wall pieces, which never push: the tops an
  // actor stands on.
  std::vector<TFloorFace> WallTopFaces;
  TFaceGrid WallTops;
  // The floor faces with a horizontal normal: slopes and risers, which hold
  // a step that would go in under them.
  std::vector<TWallFace> FloorSideFaces;
  TFaceGrid FloorSides;
};

// The index of the map in play when UseSpatialIndex is on and one was built
// for that map; nullptr otherwise.
const TSpatialIndex* ActiveSpatialIndex();

// Whether a query point may go through the index: finite and far from the
// range where squares overflow. Others are scanned.
inline bool IndexablePoint(double v) { return v > -1e150 && v < 1e150; }

// The faces that the floor query under (X, Z), or the wall probes of an actor
// standing at (X, FeetY, Z), must test, in piece and face order: the index's
// candidates when it serves the map in play and the point may use it,
// otherwise every face of every floor (or wall) piece of GameMap. Both ways
// give the same results; the mechanics read their faces only through these.
// Wall faces without a horizontal normal never push and are left out.
template <class TVisit>
void ForEachFloorFaceOfMap(TVisit&& Visit) {
  if (!GameMap) return;
  const auto& pieces = GameMap->Objects;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i] || pieces[i]->PieceKind != FloorPiece) continue;
    TFloorFace f;
    f.Piece = static_cast<int32_t>(i);
    for (const TFace& face : pieces[i]->Faces)
      if (GetFaceCorners(*pieces[i], face, f.V0, f.V1, f.V2)) Visit(f);
  }
}

template <class TVisit>
void ForEachFloorFace(double X, double Z, TVisit&& Visit) {
  if (const TSpatialIndex* index = ActiveSpatialIndex(); index && IndexablePoint(X) && IndexablePoint(Z)) {
    index->Floors.ForEachCandidate(X, Z, [&](uint32_t id) { Visit(index->FloorFaces[id]); });
    return;
  }
  ForEachFloorFaceOfMap(Visit);
}

// The horizontal faces of the wall pieces that the vertical ray under (X, Z)
// must test, in piece and face order, as ForEachFloorFace for floors.
template <class TVisit>
void ForEachWallTopFace(double X, double Z, TVisit&& Visit) {
  if (const TSpatialIndex* index = ActiveSpatialIndex(); index && IndexablePoint(X) && IndexablePoint(Z)) {
    index->WallTops.ForEachCandidate(X, Z, [&](uint32_t id) { Visit(index->WallTopFaces[id]); });
    return;
  }
  if (!GameMap) return;
  const auto& pieces = GameMap->Objects;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i] || pieces[i]->PieceKind != WallPiece) continue;
    TFloorFace f;
    f.Piece = static_cast<int32_t>(i);
    double Nx, Nz;
    for (const TFace& face : pieces[i]->Faces)
      if (GetFaceCorners(*pieces[i], face, f.V0, f.V1, f.V2) && !WallFaceNormal(f.V0, f.V1, f.V2, Nx, Nz)) Visit(f);
  }
}

// Every wall face of GameMap with a horizontal normal, in piece and face order.
template <class TVisit>
void ForEachWallFaceOfMap(TVisit&& Visit) {
  if (!GameMap) return;
  for (const auto& piece : GameMap->Objects) {
    if (!piece || piece->PieceKind != WallPiece) continue;
    TWallFace f;
    for (const TFace& face : piece->Faces)
      if (GetFaceCorners(*piece, face, f.V0, f.V1, f.V2) && WallFaceNormal(f.V0, f.V1, f.V2, f.Nx, f.Nz)) Visit(f);
  }
}

template <class TVisit>
void ForEachWallFace(double X, double Z, double FeetY, TVisit&& Visit) {
  if (const TSpatialIndex* index = ActiveSpatialIndex();
      index && IndexablePoint(X) && IndexablePoint(Z) && IndexablePoint(FeetY)) {
    index->Walls.ForEachCandidate(X, Z, [&](uint32_t id) { Visit(index->WallFaces[id]); });
    return;
  }
  ForEachWallFaceOfMap(Visit);
}

// The faces of one grid that a way from (X0, Z0) to (X1, Z1) may meet,
// through Visit(id); false when the way cannot use the index. The rectangle
// is widened a little beyond the way's, more than any tolerance a test of the
// way against a face allows and than its rounding.
template <class TVisit>
bool ForEachIndexedFaceAlong(const TFaceGrid& grid, double X0, double Z0, double X1, double Z1, TVisit&& Visit) {
  if (!IndexablePoint(X0) || !IndexablePoint(Z0) || !IndexablePoint(X1) || !IndexablePoint(Z1)) return false;
  const double pad = 1e-6 + 1e-12 * std::max({std::fabs(X0), std::fabs(Z0), std::fabs(X1), std::fabs(Z1)});
  grid.ForEachCandidateIn(std::min(X0, X1) - pad, std::max(X0, X1) + pad, std::min(Z0, Z1) - pad,
                          std::max(Z0, Z1) + pad, Visit);
  return true;
}

// The wall faces that the way from (X0, Z0) to (X1, Z1) of an actor with its
// feet at FeetY may pass through or come within a probe's reach of, in piece
// and face order, each once: as ForEachWallFace, for every point of the way.
template <class TVisit>
void ForEachWallFaceAlong(double X0, double Z0, double X1, double Z1, double FeetY, TVisit&& Visit) {
  if (const TSpatialIndex* index = ActiveSpatialIndex(); index && IndexablePoint(FeetY) &&
      ForEachIndexedFaceAlong(index->Walls, X0, Z0, X1, Z1, [&](uint32_t id) { Visit(index->WallFaces[id]); }))
    return;
  ForEachWallFaceOfMap(Visit);
}

// The floor faces that are not level (slopes, risers), with their horizontal
// normals, that the way from (X0, Z0) to (X1, Z1) may cross, in piece and
// face order, each once.
template <class TVisit>
void ForEachFloorSideAlong(double X0, double Z0, double X1, double Z1, TVisit&& Visit) {
  if (const TSpatialIndex* index = ActiveSpatialIndex(); index && ForEachIndexedFaceAlong(
                                                             index->FloorSides, X0, Z0, X1, Z1,
                                                             [&](uint32_t id) { Visit(index->FloorSideFaces[id]); }))
    return;
  ForEachFloorFaceOfMap([&](const TFloorFace& f) {
    TWallFace side{f.V0, f.V1, f.V2, 0, 0};
    if (WallFaceNormal(f.V0, f.V1, f.V2, side.Nx, side.Nz)) Visit(side);
  });
}
