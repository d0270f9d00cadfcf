// Mouse look: cursor movement turns the view at 8 pixels per degree (or the
// player's sensitivity, and inverted when asked). The
// cursor is warped back across the middle of the screen whenever it strays
// about 100 pixels from it, so the mouse can be moved one way for ever.
#include <cstdint>

#include "app/Options.h"
#include "app/Unit1.h"
#include "platform/Forms.h"
#include "platform/Platform.h"

namespace {
constexpr double PitchLimit = 80;

// Pixel differences are taken in 64 bits: the reference is shifted by 200 on
// re-centring and must never overflow on a wild cursor reading.
double PixelDelta(int32_t now, int32_t reference) {
  return static_cast<double>(static_cast<int64_t>(now) - reference) / MouseSensitivity;
}

int32_t Shifted(int32_t value, int32_t by) {
  return static_cast<int32_t>(static_cast<int64_t>(value) + by);
}
} // namespace

void TForm1::MouseLook() {
  // A dead player's view is frozen and the cursor left alone.
  if (PlayerDead) return;

  TPoint P = GetCursorPos();
  // In a window of its own the band lies around the window's centre.
  int32_t CX = ViewWidth / 2 + (ViewFollowsWindow ? ViewLeft : 0);
  int32_t CY = ViewHeight / 2 + (ViewFollowsWindow ? ViewTop : 0);

  MouseYaw += PixelDelta(P.X, LastMouseX);
  if (InvertMouse)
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
    SetCursorPos(CX + 99, P.Y);
    LastMouseX = CX + 100;
  } else if (P.X >= CX + 99) {
    SetCursorPos(CX - 99, P.Y);
    LastMouseX = Shifted(LastMouseX, -200);
  } else if (P.Y < CY - 100) {
    SetCursorPos(P.X, CY + 99);
    LastMouseY = Shifted(LastMouseY, 200);
  } else if (P.Y >= CY + 100) {
    SetCursorPos(P.X, CY - 99);
    LastMouseY = Shifted(LastMouseY, -200);
  }

  if (MousePitch > PitchLimit) MousePitch = PitchLimit;
  if (MousePitch < -PitchLimit) MousePitch = -PitchLimit;

  CameraPitch = -MousePitch;
  CameraYaw = -MouseYaw;
}
