// Window placement: a window is centred on the screen at the options' size,
// the screen cover fills it; either way the view follows the window from then
// on.
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include "app/ShellState.h"
#include "app/Unit1.h"
#include "platform/Forms.h"
#include "platform/Platform.h"

namespace {
void PlaceWindow(bool windowed) {
  Shell.Windowed = windowed;
  Shell.ViewFollowsWindow = true;
  PlatformBackend().SetWindowBordered(windowed);
  Form1->BorderStyle = windowed ? bsSingle : bsNone;
  // In 64 bits: the screen size may come from a demo, whatever it says.
  const int64_t sw = Screen.Width(), sh = Screen.Height();
  const int32_t w = windowed ? Shell.Options.WindowWidth : Screen.Width();
  const int32_t h = windowed ? Shell.Options.WindowHeight : Screen.Height();
  Form1->SetWidth(w);
  Form1->SetHeight(h);
  Form1->SetTop(windowed ? static_cast<int32_t>(std::clamp<int64_t>((sh - h) / 2, 0, INT32_MAX)) : 0);
  Form1->SetLeft(windowed ? static_cast<int32_t>(std::clamp<int64_t>((sw - w) / 2, 0, INT32_MAX)) : 0);
}
} // namespace

void ApplyViewOptions(const TGameOptions& options) {
  Shell.Options = options;
  if (options.Windowed && Form1) PlaceWindow(true);
}

void ToggleFullscreen() {
  if (Form1) PlaceWindow(!Shell.Windowed);
}

void FollowWindow() {
  if (!Shell.ViewFollowsWindow) return;
  const TRect r = PlatformBackend().WindowBounds();
  if (r.Width <= 0 || r.Height <= 0) return;
  Shell.ViewLeft = r.Left;
  Shell.ViewTop = r.Top;
  ViewWidth = r.Width;
  ViewHeight = r.Height;
}
