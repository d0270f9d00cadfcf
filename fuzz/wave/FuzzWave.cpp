// The WAV reader on any bytes. A refused file gives an error that starts
// with its name; an accepted one holds whole frames of 1 or 2 channels at a
// rate within the limits, no longer than the limit, and comes back sample
// for sample through the writer. Its conversion to a mixer clip stays within
// the length the rate gives.
#include "FuzzCheck.h"
#include "platform/Audio.h"
#include "world/DataError.h"
#include "world/Wave.h"
#include "world/Writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string Name = "data/sounds/shot.wav";
  TWave w;
  try {
    w = ParseWave(data, size, Name);
  } catch (const TDataError& e) {
    FUZZ_CHECK(StartsWith(e.what(), Name + ": "), e.what());
    return 0;
  }
  FUZZ_CHECK(w.Channels == 1 || w.Channels == 2, std::to_string(w.Channels) + " channels");
  FUZZ_CHECK(w.SampleRate >= MinWaveRate && w.SampleRate <= MaxWaveRate, std::to_string(w.SampleRate) + " Hz");
  FUZZ_CHECK(w.FrameCount() >= 1 && w.Samples.size() % static_cast<size_t>(w.Channels) == 0, "partial frames");
  FUZZ_CHECK(w.FrameCount() <= static_cast<size_t>(MaxWaveSeconds) * static_cast<size_t>(w.SampleRate), "too long");

  const std::vector<uint8_t> again = SerializeWave(w);
  const TWave back = ParseWave(again.data(), again.size(), "again.wav");
  FUZZ_CHECK(back.Samples == w.Samples && back.Channels == w.Channels && back.SampleRate == w.SampleRate,
             "writing and reading again changed the sound");

  const TClipRef clip = MakeSoundClip(w.Samples.data(), w.FrameCount(), w.Channels, w.SampleRate);
  const uint64_t expected = (static_cast<uint64_t>(w.FrameCount()) * MixRate + w.SampleRate - 1) / w.SampleRate;
  FUZZ_CHECK(clip->Samples.size() == expected, "clip of the wrong length");
  return 0;
}
