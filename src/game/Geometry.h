// Bearings, vector products, the ray/triangle test and the corners and
// normals of faces: pure functions of their arguments, under the face grid
// (SpatialIndex) and the floor query (FloorQuery) that build on them. Used by
// walking, monsters, physics, shooting and the impostor views.
#pragma once

#include "world/Objekt.h"
#include "world/Types.h"

double VectorAngle(double DX, double DZ); // bearing from +Z towards +X, 0..360
TGLVectord2 HeadingVector(double Angle);  // (cos, sin), exact on the axes
// The cosine of 0 .. pi/2 rounded to the nearest long double, by arithmetic
// of our own, so that every system gives the same bits (HeadingVector's).
long double ExtendedCos(long double x);
inline TGLVectord3 VectorDifference(TGLVectord3 A, TGLVectord3 B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
double DotProduct(TGLVectord3 A, TGLVectord3 B);
TGLVectord3 CrossProduct(TGLVectord3 A, TGLVectord3 B);
// Distance along Direction to the triangle, RayMiss for a miss, NaN for NaN
// input.
constexpr double RayMiss = 999;
double RayHitsTriangle(TGLVectord3 V0, TGLVectord3 V1, TGLVectord3 V2, TGLVectord3 Origin, TGLVectord3 Direction);

// Brings an angle into 0 .. 360 as repeated steps of 360 would (adding while
// below 0, subtracting while above 360, so 360 itself stays), in constant
// time. A non-finite angle gives 0.
double WrapDegrees(double Angle);

// The corners of one face of a piece's first frame. False when the piece has
// no frame or the face names a vertex outside it; such faces are skipped.
bool GetFaceCorners(const TObjekt& Piece, const TFace& Face, TGLVectord3& V0, TGLVectord3& V1,
                    TGLVectord3& V2);
// The horizontal unit normal of a wall face, as the wall probes use it. False
// for a face without one (horizontal or degenerate): such a face never pushes.
bool WallFaceNormal(const TGLVectord3& V0, const TGLVectord3& V1, const TGLVectord3& V2, double& Nx, double& Nz);
