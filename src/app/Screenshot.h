// F12: the last presented frame as a PNG, never overwriting a file, its path
// printed on stdout. The frame comes from the window system where the
// platform can read it (X11); elsewhere the next frame is taken from the back
// buffer just before it is presented. The simulator installs its own source:
// the frame it kept before the swap.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The folder screenshots go to: $XDG_PICTURES_DIR/vresk when that variable
// is set, else the settings file's folder ($XDG_CONFIG_HOME/vresk or
// ~/.config/vresk). ScreenshotFolder, when not empty, overrides both.
extern std::string ScreenshotFolder;
std::string ScreenshotDirectory();

// Pixels of a frame, RGBA rows top first.
struct TFrameImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};
extern std::function<bool(TFrameImage&)> PresentedFrameSource;

// Writes the screenshot, or arranges for the next frame to be written when
// the presented one cannot be read. Returns the path written, if any.
std::string TakeScreenshot();
// Called by the frame loop before presenting: writes the pending screenshot.
void ScreenshotBeforePresent();
// The back buffer as the view shows it, opaque.
TFrameImage ReadBackBuffer();

// vresk-YYYYMMDD-HHMMSS-NNN.png for a moment and a serial number.
std::string ScreenshotName(int64_t unixSeconds, int serial);
