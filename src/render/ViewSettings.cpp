// The player's picture settings and the HUD scale's arithmetic.
#include "render/ViewSettings.h"

#include <cmath>

TViewSettings ViewSettings;

int32_t HudPixels(int32_t pixels) {
  return static_cast<int32_t>(std::lround(static_cast<double>(pixels) * ViewSettings.HudScale));
}

int32_t HudTextSize(int32_t percent) { return HudPixels(percent); }
