// Sound effects as plain PCM WAV files: the reader (through the byte reader,
// so that a damaged or hostile file is refused with its name) and the sound
// they hold. The sound layer loads the data pack's effects with it; the
// content generator writes them with SerializeWave (world/Writers.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a WAV file may hold: 8- or 16-bit PCM, mono or stereo, at a rate from
// 4000 to 192000 Hz, at most a minute long.
constexpr int32_t MinWaveRate = 4000;
constexpr int32_t MaxWaveRate = 192000;
constexpr int32_t MaxWaveSeconds = 60;

struct TWave {
  int32_t SampleRate = 22050;
  int32_t Channels = 1;         // 1 or 2
  std::vector<int16_t> Samples; // interleaved by channel; 8-bit files are widened

  size_t FrameCount() const { return Channels > 0 ? Samples.size() / static_cast<size_t>(Channels) : 0; }
};

// Parses a WAV image held in memory; fileName is used in errors only. Throws
// TDataError naming the file, the field and the byte offset.
TWave ParseWave(const uint8_t* data, size_t size, const std::string& fileName);
// Reads and parses a WAV file (ReadWholeFile: a missing or unreadable file is
// a TDataError naming it too).
TWave LoadWaveFile(const std::string& path);
