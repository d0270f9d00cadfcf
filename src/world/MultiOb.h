// TMultiOb: one placed entity of the map (monster, plant, decoration) or a
// gore effect spawned while playing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/Definitions.h"
#include "world/Types.h"

// The heights of an entity's current fall by milliseconds since it began.
// Every fall drops along the same profile, so the drops are one table that
// all entities share and each keeps only the height it fell from: entry i is
// that height plus drop i, the very double a table of its own would hold. A
// map of many entities thus costs a few bytes each, not 80 KB. Every entry is
// 0 until a fall is started.
class TFallTable {
public:
  double operator[](size_t i) const { return Drops ? Base + Drops[i] : 0.0; }
  static constexpr size_t size() { return HeightTableLength; }
  // Drops: HeightTableLength entries that outlive the table.
  void Start(const double* drops, double base) {
    Drops = drops;
    Base = base;
  }
  // Whether a fall was started, and the height it fell from (a saved game
  // keeps these two).
  bool Started() const { return Drops != nullptr; }
  double BaseHeight() const { return Base; }
  bool operator==(const TFallTable&) const = default;

private:
  const double* Drops = nullptr;
  double Base = 0;
};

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
  TFallTable FallTable;

  TMultiOb() = default;
  // Field by field (a NaN field makes two entities differ).
  bool operator==(const TMultiOb&) const = default;
};
