// STUB
#include "render/Hud.h"
void DrawHud() {}
void DrawGunImpostor() {}
void DrawDamageOverlay() {}
void DrawMapTitle() {}
void DrawText(int32_t, int32_t, const std::string&, int32_t) {}
int32_t FontCell(unsigned char) { return 0; }
