// Value types shared by the model and map formats and by the gameplay code.
#pragma once

#include <cstdint>

struct TGLVectord3 {
  double X = 0, Y = 0, Z = 0;
  bool operator==(const TGLVectord3&) const = default;
};

struct TGLVectord2 {
  double U = 0, V = 0;
};

// One triangle: vertex and texture-coordinate index of each corner.
struct TFace {
  int32_t V0 = 0, T0 = 0, V1 = 0, T1 = 0, V2 = 0, T2 = 0;
};
