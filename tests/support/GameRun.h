// The built game run from the outside by the end-to-end tests: started in an
// X server of its own with its folders in a scratch directory, and its error
// dialog answered as a player would.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Processes.h"
#include "support/TempDir.h"

inline const std::string GamePath = VRESK_BIN_DIR "/vresk";

// The game on x with these arguments, its settings folder (XDG_CONFIG_HOME)
// tmp's "config" and these further variables in its environment; its stdout
// and stderr go to tmp's "out" and "err".
inline std::unique_ptr<TProcess> StartGame(const TXServer& x, const TTempDir& tmp,
                                           const std::vector<std::string>& args = {},
                                           const std::vector<std::string>& variables = {}) {
  std::vector<std::string> env = EnvironmentFor(x.Display);
  env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
  env.insert(env.end(), variables.begin(), variables.end());
  std::vector<std::string> argv{GamePath};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<TProcess>(argv, env, tmp.File("out"), tmp.File("err"));
}

// Clicks "Go on" in the error dialog: its two buttons sit side by side,
// centred at the bottom, "Go on" on the left. False when the dialog's size
// cannot be read.
inline bool ClickGoOn(const TXServer& x, const std::string& dialog) {
  int width = 0, height = 0;
  std::istringstream geometry(x.Shell("xdotool getwindowgeometry --shell " + dialog));
  for (std::string line; std::getline(geometry, line);) {
    if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
  }
  if (width <= 100) return false;
  x.Shell("xdotool mousemove --window " + dialog + " " + std::to_string(width / 2 - 45) + " " +
          std::to_string(height - 28) + " click 1");
  return true;
}
