// The options the game runs with, as the command line and the settings file
// give them (app/Options.h reads them, app/OptionTable.h says how), and the
// error of a bad one.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/KeyBindings.h"
#include "render/ViewSettings.h"

enum class TRunMode { Play, Record, PlayDemo, TimeDemo };

struct TGameOptions {
  // Window: the default is the borderless cover of the primary screen.
  bool Windowed = false;
  int32_t WindowWidth = 1280; // the window Alt+Enter or --window gives
  int32_t WindowHeight = 720;
  int32_t Display = 0;

  double Sensitivity = 8; // pixels of cursor movement per degree
  bool InvertMouse = false;
  bool RelativeMouse = false; // every pixel of SDL's relative motion, no re-centring
  bool Pad = true;            // the game controller is read
  double PadLookSpeed = 150;  // degrees a second at the right stick's full deflection
  double PadDeadZone = 0.25;  // fraction of a stick's travel that counts as rest

  // The keys of the actions (platform/KeyBindings.h) as given, by TAction;
  // empty: the default, by letter or, with PlaceKeys, by place.
  std::array<std::vector<int>, ActionCount> BoundKeys;
  bool PlaceKeys = false;

  // The picture: aiming point, field of view, brightness, render scale, HUD
  // scale (render/ViewSettings.h).
  TViewSettings View;

  bool VSync = false;
  int32_t MaxFps = 0; // 0: no cap
  bool ShowFps = false;

  std::string DataDir; // holds data/; empty: the executable's directory

  bool Sound = true;    // false: no audio device is opened
  int32_t Volume = 100; // 0 to 100

  TRunMode Mode = TRunMode::Play;
  std::string DemoFile;
  bool Force = false; // --record may write over an existing demo
  bool Help = false;
  bool Version = false;

  // Where each setting given was taken from, by its key: "--data" for the
  // command line, "path:3" for a line of a settings file.
  std::map<std::string, std::string> Origin;
};

// A bad option or setting. The text is one line and names the option, or the
// settings file and line.
struct TOptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
