// The WAV reader and writer: what the writer makes comes back sample for
// sample, the variants other programs write are read, and every damaged or
// hostile file is refused with its name, the fault and the byte offset.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "world/DataError.h"
#include "world/Wave.h"
#include "world/Writers.h"

namespace {

// Returns the refusal text, or an empty string when the file is accepted; the parsed sound is
// dropped.
std::string ParseError(const std::vector<uint8_t>& bytes) {
  try {
    ParseWave(bytes.data(), bytes.size(), "fx.wav");
  } catch (const TDataError& e) {
    return e.what();
  }
  return "";
}

// Writes the low 16 bits of v, low byte first as WAV files store them. b must already reach past
// at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Four frames of two interleaved samples, 16 bytes of data behind the 44-byte header, with both
// extremes of the 16-bit range.
TWave Stereo() {
  TWave w;
  w.SampleRate = 44100;
  w.Channels = 2;
  w.Samples = {0, -1, 32767, -32768, 1200, -1200, 7, 0};
  return w;
}

// The header's byte offsets in the writer's plain layout.
constexpr size_t FormatAt = 20, ChannelsAt = 22, RateAt = 24, BlockAt = 32, BitsAt = 34, DataSizeAt = 40, DataAt = 44;

} // namespace

TEST(WaveFile, WrittenSoundsComeBackAndOtherWritersVariantsAreRead) {
  TTempDir dir;
  const TWave w = Stereo();
  WriteWaveFile(dir.File("fx.wav"), w);
  const TWave back = LoadWaveFile(dir.File("fx.wav"));
  EXPECT_EQ(back.SampleRate, 44100);
  EXPECT_EQ(back.Channels, 2);
  EXPECT_EQ(back.Samples, w.Samples);
  EXPECT_EQ(back.FrameCount(), 4u);

  // An unknown chunk of odd size (with its pad byte) before the format.
  std::vector<uint8_t> b = SerializeWave(w);
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 12 is just behind the RIFF tag, size and WAVE tag, so the reader meets LIST first. It
  // must skip 3 bytes and the pad byte to find the fmt tag.
  b.insert(b.begin() + 12, list.begin(), list.end());
  EXPECT_EQ(ParseWave(b.data(), b.size(), "fx.wav").Samples, w.Samples);

  // 8-bit mono samples around 128, in a last chunk of odd size whose pad
  // byte is missing.
  std::vector<uint8_t> eight = SerializeWave(w);
  eight.resize(DataAt + 3);
  Put16(eight, ChannelsAt, 1);
  // Block size is channels times bytes per sample, here 1 * 1; left at 4 it would not match.
  Put16(eight, BlockAt, 1);
  Put16(eight, BitsAt, 8);
  Put32(eight, DataSizeAt, 3);
  eight[DataAt] = 128;
  eight[DataAt + 1] = 255;
  eight[DataAt + 2] = 0;
  const TWave e = ParseWave(eight.data(), eight.size(), "fx.wav");
  // A byte s becomes (s - 128) * 256: 128 gives 0, 255 gives 32512 and 0 gives -32768.
  EXPECT_EQ(e.Samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256}));
}

TEST(WaveFile, DamagedAndHostileFilesAreRefusedNamingTheFault) {
  const std::vector<uint8_t> good = SerializeWave(Stereo());
  struct Case {
    const char* What;
    std::function<void(std::vector<uint8_t>&)> Damage;
    const char* Expected;
  };
  // Bytes 12 and 16 are the fmt chunk's tag and size. Renamed to fmtX the chunk is skipped as
  // unknown, so the data chunk comes first. A data size of 2 counts as empty because a stereo
  // frame takes 4 bytes.
  const Case cases[] = {
      {"a picture", [](auto& b) { std::memcpy(b.data(), "\x89PNG", 4); },
       "fx.wav: not a WAV file (no RIFF tag) at byte 0"},
      {"not WAVE", [](auto& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, "no WAVE tag"},
      {"float samples", [](auto& b) { Put16(b, FormatAt, 3); }, "sample format 3 is not PCM"},
      {"six channels", [](auto& b) { Put16(b, ChannelsAt, 6); }, "6 channels (1 or 2)"},
      {"24 bits", [](auto& b) { Put16(b, BitsAt, 24); }, "24 bits per sample"},
      {"a rate of 1 Hz", [](auto& b) { Put32(b, RateAt, 1); }, "sample rate 1 Hz"},
      {"a rate of 4 GHz", [](auto& b) { Put32(b, RateAt, 0xffffffffu); }, "sample rate 4294967295 Hz"},
      {"a wrong block size", [](auto& b) { Put16(b, BlockAt, 3); }, "block size 3 does not match"},
      {"a data chunk past the end", [](auto& b) { Put32(b, DataSizeAt, 0x7ffffff0u); },
       "data chunk needs 2147483632 bytes but only 16 follow at byte 44"},
      {"an empty data chunk", [](auto& b) { Put32(b, DataSizeAt, 2); }, "data chunk holds no samples"},
      {"a short fmt chunk", [](auto& b) { Put32(b, 16, 12); }, "fmt chunk of 12 bytes"},
      {"an fmt chunk past the end", [](auto& b) { Put32(b, 16, 0xfffffff0u); }, "fmt chunk needs"},
      {"no fmt chunk", [](auto& b) { std::memcpy(b.data() + 12, "fmtX", 4); }, "data chunk before the fmt chunk"},
      {"a chunk past the end",
       [](auto& b) {
         // Cut to 36 bytes, only the RIFF header and one chunk remain; that chunk then claims 1000
         // bytes where 16 follow.
         b.resize(36);
         std::memcpy(b.data() + 12, "junk", 4);
         Put32(b, 16, 1000);
       },
       "chunk 'junk' needs 1000 bytes"},
      {"no data chunk", [](auto& b) { b.resize(36); }, "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> b = good;
    c.Damage(b);
    const std::string err = ParseError(b);
    EXPECT_NE(err.find(c.Expected), std::string::npos) << err;
    // rfind from position 0 matches only at the very start, so the name must come first.
    EXPECT_EQ(err.rfind("fx.wav: ", 0), 0u) << err;
  }

  // More than a minute at the lowest rate: refused before a sample is kept.
  std::vector<uint8_t> longer = good;
  // One frame over a minute. With 8-bit mono a frame is one byte, so this is also the data size.
  const uint32_t frames = 60 * MinWaveRate + 1;
  Put16(longer, ChannelsAt, 1);
  Put16(longer, BlockAt, 1);
  Put16(longer, BitsAt, 8);
  Put32(longer, RateAt, MinWaveRate);
  Put32(longer, DataSizeAt, frames);
  // The bytes are really there, so the refusal is for the length and not for a chunk past the end.
  longer.resize(DataAt + frames, 128);
  EXPECT_NE(ParseError(longer).find("longer than 60 seconds"), std::string::npos);
}

TEST(WaveFile, EveryProperPrefixIsRefused) {
  const std::vector<uint8_t> bytes = SerializeWave(Stereo());
  // Lengths 0 to 59 must all fail, including cuts between samples: missing data is not read as a
  // shorter sound.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_NE(ParseError(prefix), "") << n << " bytes";
  }
}

TEST(WaveFile, AMissingFileIsNamed) {
  TTempDir dir;
  try {
    LoadWaveFile(dir.File("none.wav"));
    FAIL();
  } catch (const TDataError& e) {
    EXPECT_NE(std::string(e.what()).find("none.wav"), std::string::npos);
  }
}
