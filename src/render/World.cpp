// STUB
#include "render/World.h"
void DrawModelFrame(const TObjekt&, int32_t) {}
void DrawWorld() {}
void DrawPlants() {}
void DrawDecos() {}
