// STUB: to be written.
#include "game/Geometry.h"
double VectorAngle(double, double) { return 0; }
TGLVectord2 HeadingVector(double) { return {1, 0}; }
double DotProduct(TGLVectord3, TGLVectord3) { return 0; }
TGLVectord3 CrossProduct(TGLVectord3, TGLVectord3) { return {}; }
double RayHitsTriangle(TGLVectord3, TGLVectord3, TGLVectord3, TGLVectord3, TGLVectord3) { return 999; }
double FloorHeightAt(double, double, double) { return -899; }
