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
void DrawPlants();
void DrawDecos();

// Sets the current colour to the Color of the map piece at Index, white when
// Index lies outside GameMap.Objects. Billboards and the weapon view use it.
void SetPieceColor(int32_t Index);
