// TMultiOb: one placed entity of the map (monster, plant, decoration) or a
// gore effect spawned while playing.
#pragma once

#include <cstdint>
#include <vector>

#include "world/Types.h"

constexpr int FallTableLength = 10001; // heights for 0 .. 10000 ms

class TMultiOb {
public:
  int32_t Kind = 0;
  int32_t Frame = 0;
  int32_t AnimStart = 0; // tick; 0 = not started
  int32_t State = 0;     // monsters: MonsterIdle ... MonsterDead (world/Definitions.h)
  int32_t AnimLength = 0;
  TGLVectord3 Position;
  TGLVectord3 Rotation; // degrees about X, Y, Z; Y is the heading
  TGLVectord3 Scale;
  int32_t FloorIndex = 0;
  int32_t FallStart = 0;
  int32_t Health = 50;
  bool Falling = false;
  // Monsters: the horizontal distance walked in this frame, not yet checked
  // against the walls (set by walking, used and cleared by the physics step).
  double WalkX = 0, WalkZ = 0;
  std::vector<double> FallTable = std::vector<double>(FallTableLength, 0.0);

  TMultiOb() = default;
};
