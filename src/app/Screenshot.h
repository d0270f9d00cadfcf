// F12: the last presented frame as a PNG, never overwriting a file, its path
// printed on stdout. The frame comes from the GL front buffer unless a source
// is installed (the simulator hands over the frame it captured before the
// swap).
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

// Pixels of the presented frame, RGBA rows bottom first as GL reads them.
struct TFrameImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};
extern std::function<bool(TFrameImage&)> PresentedFrameSource;

// Writes the screenshot; returns its path, or "" with a message on stderr.
std::string TakeScreenshot();

// vresk-YYYYMMDD-HHMMSS-NNN.png for a moment and a serial number.
std::string ScreenshotName(int64_t unixSeconds, int serial);
