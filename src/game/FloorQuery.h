// The floor query: the height of the floor (or of a wall top) under a point,
// by a vertical ray through the faces the face grid offers, and how far above
// its feet an actor steps up. Used by the height step (Jumping), wall
// collision (Physics) and the scenery tints; FloorHeightAt records the piece
// it accepted in FloorHitIndex.
#pragma once

#include <cstdint>

// Height of the highest floor face under (X, Z) not above ProbeY; -899 if none.
double FloorHeightAt(double X, double Z, double ProbeY);
// How far above its feet the height step finds a floor to step onto: the
// probe height it passes is the feet plus this. Wall collision holds a step
// that would walk in under a floor face higher than that.
constexpr double PlayerStepUp = 0.2;
constexpr double MonsterStepUp = 0.3;
// Height of the highest horizontal face of a wall piece (the top of a wall)
// under (X, Z) not above ProbeY, -899 if none, with the same ray and tie rule
// as FloorHeightAt; Piece is set to its piece when one is found.
double WallTopHeightAt(double X, double Z, double ProbeY, int32_t& Piece);
// The piece FloorHeightAt(X, Z, ProbeY) would accept, -1 if none, for callers
// outside gameplay (the scenery tints): FloorHitIndex is left as it was.
int32_t FloorPieceAt(double X, double Z, double ProbeY);
