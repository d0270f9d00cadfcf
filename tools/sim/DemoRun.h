// vresk-sim --demo: a recorded demo replayed through the game's own start-up
// and frame loop, headless unless --render, then the state dump printed.
#pragma once

#include <cstdio>
#include <string>

#include "sim/SimRunner.h"

// shotsDir: with --render, where the recorded F12 presses write their
// screenshots (none when empty). Returns 0, or 1 when the demo is refused or
// start-up fails.
int RunSimDemo(const TSimOptions& options, const std::string& demoPath, const std::string& shotsDir,
               std::FILE* out, std::FILE* err);
