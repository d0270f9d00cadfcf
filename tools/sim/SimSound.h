// vresk-sim --sound and --sound-events: the game's sound observer and mixer
// run on every frame (into the scripted backend's null device), and with
// --sound-events each frame's effects are listed among the script's output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/SimRunner.h"
#include "sound/SoundEvents.h"

// Sets the sound switches for the run that follows; out receives the lines.
void StartSimSound(const TSimOptions& options, std::FILE* out);
// One listed effect: "sound FRAME NAME [at X Y Z] pan P gain G".
std::string SoundEventLine(int64_t frame, const TSoundEvent& e);
