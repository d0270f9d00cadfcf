// Runs a parsed script against the real game: the game's own start-up and
// frame loop on the scripted platform (virtual clock, keys, cursor and window
// state), printing what the script asks for. Used by vresk-sim's main.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "platform/KeyBindings.h"
#include "sim/SimScript.h"

struct TSimOptions {
  std::string DataDir;  // holds data/; the game's AppDir becomes DataDir + "/"
  uint32_t Seed = 1;
  int32_t ScreenWidth = 1920;
  int32_t ScreenHeight = 1080;
  uint32_t StartTick = 1000000;
  bool Render = false; // a hidden GL window; every frame is drawn
  std::string SaveDir; // where F5 and F9 keep the quick save; empty: they are off
  bool Sound = false;  // the sound observer and a null mixer run every frame
  bool SoundEvents = false; // and each frame's effects are listed (implies Sound)
  // The game's controller options (--no-pad, --pad-look-speed, --pad-dead-zone).
  bool Pad = TGameOptions().Pad;
  double PadLookSpeed = TGameOptions().PadLookSpeed;
  double PadDeadZone = TGameOptions().PadDeadZone;
  TKeyBindings Keys = DefaultKeyBindings(); // the keys of the actions
  bool Azerty = false;                      // the keyboard's letters as on AZERTY
};

// Start-up errors end the process with status 1 through the game's own error
// guard. Otherwise returns the exit status: 0 when the script ran to its end
// (also when Escape closed the form), 2 for a script error found while
// running (an entity index past its list, a shot without a picture).
int RunSimScript(const TSimOptions& options, const std::vector<TSimCommand>& script, std::FILE* out,
                 std::FILE* err);
