// Bearing, vector and ray routines, and the floor query under a point.
// Used by walking, monsters, physics, heights, shooting and the impostor views.
// Pure functions of their arguments and of GameMap, except that FloorHeightAt
// records the piece it accepted in FloorHitIndex.
#pragma once

#include "world/Objekt.h"
#include "world/Types.h"

double VectorAngle(double DX, double DZ); // bearing from +Z towards +X, 0..360
TGLVectord2 HeadingVector(double Angle);  // (cos, sin), exact on the axes
// The cosine of 0 .. pi/2 rounded to the nearest long double, by arithmetic
// of our own, so that every system gives the same bits (HeadingVector's).
long double ExtendedCos(long double x);
double DotProduct(TGLVectord3 A, TGLVectord3 B);
TGLVectord3 CrossProduct(TGLVectord3 A, TGLVectord3 B);
// Distance along Direction to the triangle, 999 for a miss, NaN for NaN input.
double RayHitsTriangle(TGLVectord3 V0, TGLVectord3 V1, TGLVectord3 V2, TGLVectord3 Origin,
                       TGLVectord3 Direction);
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

// Brings an angle into 0 .. 360 as repeated steps of 360 would (adding while
// below 0, subtracting while above 360, so 360 itself stays), in constant
// time. A non-finite angle gives 0.
double WrapDegrees(double Angle);

// The corners of one face of a piece's first frame. False when the piece has
// no frame or the face names a vertex outside it; such faces are skipped.
bool GetFaceCorners(const TObjekt& Piece, const TFace& Face, TGLVectord3& V0, TGLVectord3& V1,
                    TGLVectord3& V2);
