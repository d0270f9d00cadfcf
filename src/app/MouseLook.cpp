// Mouse look: cursor movement turns the view at 8 pixels per degree (or the
// player's sensitivity, and inverted when asked). By default the cursor is
// warped back across the middle of the screen whenever it strays about 100
// pixels from it, so the mouse can be moved one way for ever; with the
// relative mouse the platform's cursor is a virtual one that only sums the
// motion, and every pixel of it turns the view. In a frame after a pause or
// a change of the window the reference is taken anew and the view stays.
// A game controller's right stick turns the view as well.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/ShellState.h"
#include "app/Unit1.h"
#include "platform/Forms.h"
#include "platform/Platform.h"
#include "world/Definitions.h"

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

// The virtual cursor of the relative mouse wraps round at the ends of the
// 32-bit range: the movement is the difference modulo 2^32.
double WrappedDelta(int32_t now, int32_t reference) {
  return static_cast<double>(TickDiff(static_cast<uint32_t>(now), static_cast<uint32_t>(reference))) /
         Shell.Options.Sensitivity;
}

// The controller's right stick turns the view at up to PadLookSpeed degrees
// a second, slowly near its rest (the square of the deflection) for fine
// aim. A frame counts for at most 0.1 s, so that a long frame (the first,
// the one after a pause in the background) does not spin the view.
void PadTurn() {
  if (!Shell.Options.Pad) return;
  const TPoint stick = GetPadLook();
  if (stick.X == 0 && stick.Y == 0) return;
  const double seconds = std::clamp(TimeFactor * TimeFactorMs / 1000, 0.0, 0.1);
  auto degrees = [&](int32_t axis) {
    const double d = std::clamp(static_cast<double>(axis) / 32767.0, -1.0, 1.0);
    return d * std::abs(d) * Shell.Options.PadLookSpeed * seconds;
  };
  MouseYaw += degrees(stick.X);
  MousePitch += degrees(stick.Y);
}

void SetCamera() {
  if (MousePitch > PitchLimit) MousePitch = PitchLimit;
  if (MousePitch < -PitchLimit) MousePitch = -PitchLimit;
  CameraPitch = -MousePitch;
  CameraYaw = -MouseYaw;
}
} // namespace

void TForm1::MouseLook() {
  // A dead player's view is frozen and the cursor left alone.
  if (PlayerDead) return;

  TPoint P = GetCursorPos();
  // In a window of its own the band lies around the window's centre.
  const int64_t CX = ViewWidth / 2 + static_cast<int64_t>(Shell.ViewFollowsWindow ? Shell.ViewLeft : 0);
  const int64_t CY = ViewHeight / 2 + static_cast<int64_t>(Shell.ViewFollowsWindow ? Shell.ViewTop : 0);

  if (MouseRetake) {
    // Whatever the cursor did while no frame ran (or how far the window
    // moved under it) is not a turn. A warped cursor outside the band is
    // brought to the middle, so that the next frame's re-centring does not
    // read the overshoot as movement.
    MouseRetake = false;
    LastMouseX = P.X;
    LastMouseY = P.Y;
    if (!Shell.Options.RelativeMouse && (P.X < CX - 99 || P.X >= CX + 99 || P.Y < CY - 100 || P.Y >= CY + 100)) {
      SetCursorPos(Saturated(CX), Saturated(CY));
      LastMouseX = Saturated(CX);
      LastMouseY = Saturated(CY);
    }
    SetCamera();
    return;
  }

  if (Shell.Options.RelativeMouse) {
    // One reading, no band: what moved since the last frame is all counted.
    MouseYaw += WrappedDelta(P.X, LastMouseX);
    MousePitch += (Shell.Options.InvertMouse ? -1 : 1) * WrappedDelta(P.Y, LastMouseY);
    LastMouseX = P.X;
    LastMouseY = P.Y;
    PadTurn();
    SetCamera();
    return;
  }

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

  PadTurn();
  SetCamera();
}
