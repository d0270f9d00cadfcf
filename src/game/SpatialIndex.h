// A uniform grid over X-Z of GameMap's floor and wall faces, so that the floor
// query and the wall probes test only the faces that can be hit from a point.
// StartMap builds it once per map; Geometry and Physics query it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/Geometry.h"
#include "state/GameState.h"
#include "world/Definitions.h"
#include "world/Types.h"

class TMap;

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

// The horizontal unit normal of a wall face, as the probes use it. False for a
// face without one (horizontal or degenerate): such a face never pushes.
bool WallFaceNormal(const TGLVectord3& V0, const TGLVectord3& V1, const TGLVectord3& V2, double& Nx,
                    double& Nz);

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
};

struct TSpatialIndex {
  uint64_t MapSerial = 0; // TMap::Serial of the map it was built for
  size_t PieceCount = 0;
  std::vector<TFloorFace> FloorFaces;
  TFaceGrid Floors;
  std::vector<TWallFace> WallFaces;
  TFaceGrid Walls;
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
void ForEachFloorFace(double X, double Z, TVisit&& Visit) {
  if (const TSpatialIndex* index = ActiveSpatialIndex(); index && IndexablePoint(X) && IndexablePoint(Z)) {
    index->Floors.ForEachCandidate(X, Z, [&](uint32_t id) { Visit(index->FloorFaces[id]); });
    return;
  }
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
void ForEachWallFace(double X, double Z, double FeetY, TVisit&& Visit) {
  if (const TSpatialIndex* index = ActiveSpatialIndex();
      index && IndexablePoint(X) && IndexablePoint(Z) && IndexablePoint(FeetY)) {
    index->Walls.ForEachCandidate(X, Z, [&](uint32_t id) { Visit(index->WallFaces[id]); });
    return;
  }
  if (!GameMap) return;
  for (const auto& piece : GameMap->Objects) {
    if (!piece || piece->PieceKind != WallPiece) continue;
    TWallFace f;
    for (const TFace& face : piece->Faces)
      if (GetFaceCorners(*piece, face, f.V0, f.V1, f.V2) && WallFaceNormal(f.V0, f.V1, f.V2, f.Nx, f.Nz)) Visit(f);
  }
}
