// The sky box and the camera-facing billboards of monsters and gores.
// RenderFrame draws the sky first among the 3D stages and the billboards after
// the map pieces, with the camera transform on the modelview matrix.
#pragma once

#include <cstdint>

#include "world/Definitions.h"

// Where a billboard stands: its foot this far above the entity's position,
// and its half-width (the quad is twice as tall). The drawing and the
// impostor passes' visibility test both place it so.
struct TBillboardPlacement {
  double Rise, HalfWidth;
};

inline constexpr TBillboardPlacement MonsterBillboard{-0.35, 0.9};
// Hit gore is small and raised, kill gore large and low.
inline constexpr TBillboardPlacement HitGoreBillboard{0.2, 0.4};
inline constexpr TBillboardPlacement KillGoreBillboard{-0.1, 0.7};

// The billboard of a gore kind; null for a kind that has none.
inline const TBillboardPlacement* GoreBillboard(int32_t kind) {
  return kind == HitGore ? &HitGoreBillboard : kind == KillGore ? &KillGoreBillboard : nullptr;
}

void DrawSky();
// The same sky box drawn after opaque map pieces that lie inside it: with the
// depth test on and depth writes off, it fills only what they left empty.
void DrawSkyBehindWorld();
void DrawMonsterBillboards();
void DrawGoreBillboards();
