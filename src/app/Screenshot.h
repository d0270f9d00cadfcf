// F12: the last presented frame as a PNG of any size the window can have,
// under a new name (never overwriting a file), its path printed on stdout.
// The picture is taken once a frame, before the next frame is presented: from
// the window system where the platform can read the presented frame (X11),
// else from the back buffer. The simulator installs its own source: the frame
// it kept before the swap.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The folder screenshots go to: Shell.ScreenshotFolder when it is set, else
// DefaultScreenshotFolder() ($XDG_PICTURES_DIR/vresk, else the settings
// file's folder).
std::string ScreenshotDirectory();

// Pixels of a frame, RGBA rows top first.
struct TFrameImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};
extern std::function<bool(TFrameImage&)> PresentedFrameSource;

// F12: asks for the frame on screen to be written before the next one is
// presented. At most one picture is pending: further presses until it is
// written are dropped (and counted in a message), and the system's
// auto-repeat of a held key is ignored, so a burst of presses costs one
// picture, not one each. Returns whether the press was taken.
bool TakeScreenshot();
// Called by the frame loop before presenting: writes the pending screenshot,
// returning its path (empty when none was pending or writing failed).
std::string ScreenshotBeforePresent();
// The back buffer as the view shows it, opaque.
TFrameImage ReadBackBuffer();

// vresk-YYYYMMDD-HHMMSS-NNN.png for a moment and a serial number.
std::string ScreenshotName(int64_t unixSeconds, int serial);
// Writes the frame as a PNG under a new name in ScreenshotDirectory(): the
// name is reserved by an exclusive create and removed again when writing
// fails. Returns the path, or empty after a message on stderr.
std::string WriteScreenshot(TFrameImage image);
