// Mesh drawing (DrawModelFrame), the map pieces, plants and decorations.
// RenderFrame calls DrawWorld after the sky and DrawPlants/DrawDecos after the
// billboards; the impostor passes use DrawModelFrame too.
#pragma once

#include <cstdint>

#include "render/Shortcuts.h"

class TObjekt;

// Frames beyond the model's last one draw the last frame, negative ones frame
// 0; a model without frames draws nothing.
void DrawModelFrame(const TObjekt& M, int32_t f);
void DrawWorld();

// The largest difference in any channel of a presented pixel that the way
// of drawing the map pieces (RenderShortcuts.MapPieceDraw) may make against
// the literal picture: 1 or 0.
int MapPieceTolerance();
// Pieces drawn from the arrays, left out, and the draws made, since the
// counts were last reset (for the benchmarks).
struct TMapPieceCounts {
  uint64_t Drawn = 0, Culled = 0, Draws = 0;
};
extern TMapPieceCounts MapPieceCounts;
// Plants and decorations drawn and left out (RenderShortcuts.CullScenery).
struct TSceneryCounts {
  uint64_t Drawn = 0, Culled = 0;
};
extern TSceneryCounts SceneryCounts;
void DrawPlants();
void DrawDecos();

// Sets the current colour to the Color of the map piece at Index, white when
// Index lies outside GameMap.Objects. Billboards and the weapon view use it.
void SetPieceColor(int32_t Index);
