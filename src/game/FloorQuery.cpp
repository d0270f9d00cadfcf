// The floor query: a ray straight down from high above the point through the
// faces the face grid offers there, nearest hit not above the probe height.
#include "game/FloorQuery.h"

#include "game/Geometry.h"
#include "game/SpatialIndex.h"
#include "state/GameState.h"

namespace {
constexpr double FloorProbeHeight = 100;

// The height of the nearest face that Faces(X, Z, Visit) offers to the ray
// down from high above (X, Z), among those not above ProbeY; Piece is set to
// each better face's piece as it is found. Strictly nearer only, so a tie
// keeps the first face found: faces come in piece and face order.
template <class TFaces>
double HighestFaceUnder(double X, double Z, double ProbeY, int32_t& Piece, TFaces Faces) {
  const TGLVectord3 Origin{X, FloorProbeHeight, Z};
  const TGLVectord3 Down{0, -1, 0};
  double Best = RayMiss;
  Faces(X, Z, [&](const TFloorFace& f) {
    double d = RayHitsTriangle(f.V0, f.V1, f.V2, Origin, Down);
    if (d < Best && ProbeY >= FloorProbeHeight - d) {
      Best = d;
      Piece = f.Piece;
    }
  });
  return FloorProbeHeight - Best;
}
} // namespace

double FloorHeightAt(double X, double Z, double ProbeY) {
  return HighestFaceUnder(X, Z, ProbeY, FloorHitIndex,
                          [](double x, double z, auto&& visit) { ForEachFloorFace(x, z, visit); });
}

double WallTopHeightAt(double X, double Z, double ProbeY, int32_t& Piece) {
  return HighestFaceUnder(X, Z, ProbeY, Piece,
                          [](double x, double z, auto&& visit) { ForEachWallTopFace(x, z, visit); });
}

int32_t FloorPieceAt(double X, double Z, double ProbeY) {
  // The query reports its piece only through FloorHitIndex, and only on
  // success: a sentinel tells a miss apart, and the gameplay value is put back.
  const int32_t saved = FloorHitIndex;
  FloorHitIndex = -1;
  FloorHeightAt(X, Z, ProbeY);
  const int32_t found = FloorHitIndex;
  FloorHitIndex = saved;
  return found;
}
