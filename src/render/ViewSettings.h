// The player's choices for the picture: the aiming point, the field of view,
// the brightness, the scale of the 3D view and of the overlay's text. The
// defaults draw the picture the game always drew, pixel for pixel; the shell
// sets them from the options, tests put them back with ResetViewSettings.
#pragma once

#include <cstdint>

enum class TCrosshairShape { Dot, Cross, None };

struct TViewSettings {
  TCrosshairShape Crosshair = TCrosshairShape::Dot;
  // Pixels across; 0 gives the shape's own size (2 for the dot, 16 for the
  // cross).
  int32_t CrosshairSize = 0;
  uint8_t CrosshairColor[3] = {0, 0, 0};

  double FieldOfView = 60; // vertical, degrees

  // Each presented channel c (0 .. 1) becomes c^(1 / Brightness): above 1 the
  // dark parts lighten, below 1 they darken; 1 leaves the picture alone.
  double Brightness = 1;

  // The 3D view is drawn this much smaller in each direction and scaled up
  // to the window, with linear or nearest filtering; the overlay stays at
  // the window's resolution. 1 draws it straight into the window.
  double RenderScale = 1;
  bool RenderScaleLinear = true;

  // Size of the overlay's text (health, title, the corner line) against the
  // original's.
  double HudScale = 1;
};

extern TViewSettings ViewSettings;
inline void ResetViewSettings() { ViewSettings = TViewSettings{}; }

// The ranges the options accept.
inline constexpr double MinFieldOfView = 40, MaxFieldOfView = 110;
inline constexpr double MinBrightness = 0.25, MaxBrightness = 4;
inline constexpr double MinRenderScale = 0.25, MaxRenderScale = 1;
inline constexpr double MinHudScale = 0.25, MaxHudScale = 4;
inline constexpr int32_t MaxCrosshairSize = 64;

// A length of the overlay's text layout in pixels, and a DrawText size in
// percent, at the HUD scale: the original's values at scale 1.
int32_t HudPixels(int32_t pixels);
int32_t HudTextSize(int32_t percent);
