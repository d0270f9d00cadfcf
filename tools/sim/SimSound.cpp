// The simulator's view of the sound: the switches and the listing of each
// frame's effects, numbered by the frames since the game started.
#include "sim/SimSound.h"

#include <cstdio>

#include "common/Numbers.h"
#include "sound/Sound.h"

std::string SoundEventLine(int64_t frame, const TSoundEvent& e) {
  std::string line = "sound " + std::to_string(frame) + " " + e.Name;
  if (e.Placed)
    line += " at " + FormatReal(e.Source.X, false) + " " + FormatReal(e.Source.Y, false) + " " +
            FormatReal(e.Source.Z, false);
  // Placements are kept in thousandths: three decimals say them exactly.
  char where[64];
  std::snprintf(where, sizeof where, " pan %.3f gain %.3f", e.Where.Pan, e.Where.Gain);
  return line + where;
}

void StartSimSound(const TSimOptions& options, std::FILE* out) {
  ResetSound();
  SoundEnabled = options.Sound || options.SoundEvents;
  SoundVolume = 100;
  SoundFrameSink = nullptr;
  if (!options.SoundEvents) return;
  SoundFrameSink = [out, frame = int64_t(0)](const TSoundFrame& f) mutable {
    ++frame;
    for (const TSoundEvent& e : f.Events) {
      std::fputs(SoundEventLine(frame, e).c_str(), out);
      std::fputc('\n', out);
    }
  };
}
