// Mesh drawing (DrawModelFrame), the map pieces, plants and decorations.
// RenderFrame calls DrawWorld after the sky and DrawPlants/DrawDecos after the
// billboards; the impostor passes use DrawModelFrame too.
#pragma once

#include <cstdint>

class TObjekt;

// Frames beyond the model's last one draw the last frame, negative ones frame
// 0; a model without frames draws nothing.
void DrawModelFrame(const TObjekt& M, int32_t f);
void DrawWorld();

// How DrawWorld sends the map pieces (LiteralFrame in render/Frame.h always
// takes Immediate). Immediate: one glBegin/glEnd per piece, a call per
// corner. Arrays: the same corners from vertex arrays, each piece with the
// colour path immediate mode gives it (the current colour as a constant, or
// a colour with every corner), one draw per run of pieces that share texture
// and path: the same pixels. VertexColour (the default): a colour with every
// corner throughout, one draw per run of pieces that share a texture; where
// immediate mode would have used the constant, the rasteriser's rounding of
// the interpolated colour can move a channel by one level.
enum class TMapPieceDraw { Immediate, Arrays, VertexColour };
extern TMapPieceDraw MapPieceDraw;
// With arrays: pieces whose corners all lie outside one plane of the main
// view's volume are left out; they cannot put a fragment on the screen.
extern bool CullMapPieces;
// The largest difference in any channel of a presented pixel that the way
// of drawing the map pieces may make against the literal picture.
int MapPieceTolerance();
// Pieces drawn from the arrays, left out, and the draws made, since the
// counts were last reset (for the benchmarks).
struct TMapPieceCounts {
  uint64_t Drawn = 0, Culled = 0, Draws = 0;
};
extern TMapPieceCounts MapPieceCounts;
void DrawPlants();
void DrawDecos();

// Sets the current colour to the Color of the map piece at Index, white when
// Index lies outside GameMap.Objects. Billboards and the weapon view use it.
void SetPieceColor(int32_t Index);
