// The SDL backend on a test's own X server, with one window shown and active:
// the start of the tests that feed it real X input.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "support/Processes.h"

// Makes the SDL backend the current one on x and opens a 640 x 480 window
// captioned caption at the screen's top-left corner; false, with SDL's reason
// in error, when it cannot.
inline bool OpenSdlWindow(const TXServer& x, const char* caption, std::string& error) {
  ::setenv("DISPLAY", x.Display.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  TPlatformBackend& p = SetPlatformBackend(MakeSdlBackend());
  TWindowDesc desc;
  desc.Caption = caption;
  desc.Bounds = {0, 0, 640, 480};
  if (!p.CreateMainWindow(desc, error)) return false;
  p.ShowMainWindow();
  return true;
}

// Pumps the events into sink until the window is the active one (at most two
// seconds); whether it became so.
inline bool WaitUntilActive(TPlatformBackend& p, const TWindowEvents& sink) {
  using namespace std::chrono_literals;
  for (int i = 0; i < 200 && !p.WindowActive(); ++i) {
    p.PumpEvents(false, sink);
    std::this_thread::sleep_for(10ms);
  }
  return p.WindowActive();
}
