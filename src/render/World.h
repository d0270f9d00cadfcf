// Mesh drawing (DrawModelFrame), the map pieces, plants and decorations.
#pragma once

#include <cstdint>

class TObjekt;

// Frames beyond the model's last one draw the last frame.
void DrawModelFrame(const TObjekt& M, int32_t f);
void DrawWorld();
void DrawPlants();
void DrawDecos();
