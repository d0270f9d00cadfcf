// The 2D overlay: aiming point, health, weapon view, damage flash, map title,
// and the bitmap-font text routine. RenderFrame calls the four stages last;
// DrawHud sets up the pixel projection the other three rely on.
#pragma once

#include <cstdint>
#include <string>

void DrawHud();
void DrawGunImpostor();
void DrawDamageOverlay();
void DrawMapTitle();
// Text in the bound font texture and the current colour; Size 100 gives
// glyphs of 19 x 30 pixels, the first one starting one glyph right of X.
void DrawText(int32_t X, int32_t Y, const std::string& Text, int32_t Size);
int32_t FontCell(unsigned char c); // glyph cell of a character code
// A line of yellow text in the top-right corner (the frame counter), drawn
// after DrawMapTitle in the state the overlay leaves.
void DrawCornerText(const std::string& text);
// A line of text in the map title's colour and size, centred across the
// view just above its middle line (clear of the map title, which starts on
// it), drawn in the state the overlay leaves: "Paused".
void DrawBannerText(const std::string& text);

constexpr const char* MapTitle = "Vresk Test Map";
