// Mouse look: cursor movement turns the view at 8 pixels per degree (or the
// player's sensitivity, and inverted when asked). The
// cursor is warped back across the middle of the screen whenever it strays
// about 100 pixels from it, so the mouse can be moved one way for ever.
#include <algorithm>
#include <cstdint>

#include "app/ShellState.h"
#include "app/Unit1.h"
#include "platform/Forms.h"
#include "platform/Platform.h"

namespace {
constexpr double PitchLimit = 80;

// Pixel differences are taken in 64 bits: the reference is shifted by 200 on
// re-centring and must never overflow on a wild cursor reading.
double PixelDelta(int32_t now, int32_t reference) {
  return static_cast<double>(static_cast<int64_t>(now) - reference) / Shell.Options.Sensitivity;
}

// Positions are worked out in 64 bits and stored back saturated: a crafted
// demo's window corner or cursor near the end of the 32-bit range moves no
// real cursor (playback ignores the warp) and must not overflow.
int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

void TForm1::MouseLook() {
  // A dead player's view is frozen and the cursor left alone.
  if (PlayerDead) return;

  TPoint P = GetCursorPos();
  // In a window of its own the band lies around the window's centre.
  const int64_t CX = ViewWidth / 2 + static_cast<int64_t>(Shell.ViewFollowsWindow ? Shell.ViewLeft : 0);
  const int64_t CY = ViewHeight / 2 + static_cast<int64_t>(Shell.ViewFollowsWindow ? Shell.ViewTop : 0);

  MouseYaw += PixelDelta(P.X, LastMouseX);
  if (Shell.Options.InvertMouse)
    MousePitch -= PixelDelta(P.Y, LastMouseY);
  else
    MousePitch += PixelDelta(P.Y, LastMouseY);

  // A second reading: movement between the two readings is not counted.
  TPoint reference = Mouse.CursorPos();
  LastMouseX = reference.X;
  LastMouseY = reference.Y;

  // Decided on the first reading; at most one axis per frame, horizontal
  // first. The horizontal band is asymmetric (-99 inclusive, +99 exclusive).
  if (P.X < CX - 99) {
    SetCursorPos(Saturated(CX + 99), P.Y);
    LastMouseX = Saturated(CX + 100);
  } else if (P.X >= CX + 99) {
    SetCursorPos(Saturated(CX - 99), P.Y);
    LastMouseX = Saturated(static_cast<int64_t>(LastMouseX) - 200);
  } else if (P.Y < CY - 100) {
    SetCursorPos(P.X, Saturated(CY + 99));
    LastMouseY = Saturated(static_cast<int64_t>(LastMouseY) + 200);
  } else if (P.Y >= CY + 100) {
    SetCursorPos(P.X, Saturated(CY - 99));
    LastMouseY = Saturated(static_cast<int64_t>(LastMouseY) - 200);
  }

  if (MousePitch > PitchLimit) MousePitch = PitchLimit;
  if (MousePitch < -PitchLimit) MousePitch = -PitchLimit;

  CameraPitch = -MousePitch;
  CameraYaw = -MouseYaw;
}
