// The 2D overlay: aiming point, health, weapon view, damage flash, map title,
// and the bitmap-font text routine.
#pragma once

#include <cstdint>
#include <string>

void DrawHud();
void DrawGunImpostor();
void DrawDamageOverlay();
void DrawMapTitle();
void DrawText(int32_t X, int32_t Y, const std::string& Text, int32_t Size);
int32_t FontCell(unsigned char c); // glyph cell of a character code
