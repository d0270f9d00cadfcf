// The WAV reader: a RIFF file of chunks, of which "fmt " (the sample format)
// and "data" (the samples) are read and every other one is stepped over. Each
// size is checked against the bytes left before anything is kept.
#include "world/Wave.h"

#include "world/ByteReader.h"
#include "world/DataError.h"
#include "world/FileRead.h"

namespace {

// Packs the characters with the first in the lowest byte, the order ReadTag gets them in from a
// little-endian field, so Tag("RIFF") is 0x46464952. The array of five counts the terminating
// zero: a literal of any length but four does not compile.
constexpr uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;

// Filled by ReadFormat and then used by ReadSamples. Seen is set only after every check has
// passed, so once it is true BlockAlign is 1, 2 or 4 and can be divided by.
struct TWaveFormat {
  bool Seen = false;
  uint16_t Channels = 0;
  uint16_t Bits = 0;
  uint16_t BlockAlign = 0;
  uint32_t Rate = 0;
};

uint32_t ReadTag(TByteReader& r, const char* field) { return static_cast<uint32_t>(r.ReadInt32(field)); }

// Consumes exactly chunkSize bytes, whatever the chunk holds beyond the 16 bytes of basic fields,
// so the caller stands at the end of the chunk. Errors point at the field itself, counted from the
// chunk's start: channels at 2, rate at 4, block size at 12, bits at 14.
void ReadFormat(TByteReader& r, uint32_t chunkSize, TWaveFormat& f) {
  const size_t at = r.Offset();
  if (f.Seen) r.Fail("a second fmt chunk", at);
  if (chunkSize < 16) r.Fail("fmt chunk of " + std::to_string(chunkSize) + " bytes (at least 16)", at);
  if (chunkSize > r.Remaining())
    r.Fail("fmt chunk needs " + std::to_string(chunkSize) + " bytes but only " + std::to_string(r.Remaining()) +
               " follow",
           at);
  uint16_t format = static_cast<uint16_t>(r.ReadUnsigned(2, "sample format"));
  f.Channels = static_cast<uint16_t>(r.ReadUnsigned(2, "channel count"));
  f.Rate = static_cast<uint32_t>(r.ReadInt32("sample rate"));
  r.ReadInt32("byte rate");
  f.BlockAlign = static_cast<uint16_t>(r.ReadUnsigned(2, "block size"));
  f.Bits = static_cast<uint16_t>(r.ReadUnsigned(2, "bits per sample"));
  // Cannot wrap, since chunks under 16 bytes were refused above.
  size_t rest = chunkSize - 16;
  // An extensible chunk keeps its real format in the sub-format, 8 bytes into the extension. With
  // 40 bytes rest is 24, of which 10 are used here and 14 skipped below. One too short for a
  // sub-format keeps 0xFFFE and is refused as not PCM.
  if (format == FormatExtensible && rest >= 10) {
    // cbSize, valid bits, channel mask, then the sub-format's first two bytes.
    r.Skip(8, "extensible format");
    format = static_cast<uint16_t>(r.ReadUnsigned(2, "sub-format"));
    rest -= 10;
  }
  r.Skip(rest, "fmt chunk");
  if (format != FormatPcm) r.Fail("sample format " + std::to_string(format) + " is not PCM (1)", at);
  if (f.Channels != 1 && f.Channels != 2) r.Fail(std::to_string(f.Channels) + " channels (1 or 2)", at + 2);
  if (f.Rate < static_cast<uint32_t>(MinWaveRate) || f.Rate > static_cast<uint32_t>(MaxWaveRate))
    r.Fail("sample rate " + std::to_string(f.Rate) + " Hz (" + std::to_string(MinWaveRate) + " to " +
               std::to_string(MaxWaveRate) + ")",
           at + 4);
  if (f.Bits != 8 && f.Bits != 16) r.Fail(std::to_string(f.Bits) + " bits per sample (8 or 16)", at + 14);
  // Stereo at 16 bits must give 2 * 16 / 8 = 4.
  if (f.BlockAlign != f.Channels * f.Bits / 8)
    r.Fail("block size " + std::to_string(f.BlockAlign) + " does not match " + std::to_string(f.Channels) +
               " channels of " + std::to_string(f.Bits) + " bits",
           at + 12);
  f.Seen = true;
}

// Takes the samples straight from data at the reader's offset, so data must be the image r was
// made from. The check against Remaining is what bounds those direct reads.
void ReadSamples(TByteReader& r, const uint8_t* data, uint32_t chunkSize, const TWaveFormat& f, TWave& out) {
  const size_t at = r.Offset();
  if (!f.Seen) r.Fail("data chunk before the fmt chunk", at);
  if (chunkSize > r.Remaining())
    r.Fail("data chunk needs " + std::to_string(chunkSize) + " bytes but only " + std::to_string(r.Remaining()) +
               " follow",
           at);
  // An incomplete last frame is dropped: 10 bytes in blocks of 4 give 2 frames.
  const size_t frames = chunkSize / f.BlockAlign;
  if (frames == 0) r.Fail("data chunk holds no samples", at);
  // Tested before the resize, so a file can ask for at most 60 * 192000 * 2 samples.
  if (frames > static_cast<size_t>(MaxWaveSeconds) * f.Rate)
    r.Fail("longer than " + std::to_string(MaxWaveSeconds) + " seconds", at);
  out.SampleRate = static_cast<int32_t>(f.Rate);
  out.Channels = f.Channels;
  const size_t count = frames * f.Channels;
  out.Samples.resize(count);
  const uint8_t* p = data + at;
  // Both widths end as signed 16-bit values. The bytes FF FF become -1; in an 8-bit file 0 becomes
  // -32768 and 255 becomes 32512.
  if (f.Bits == 16) {
    for (size_t i = 0; i < count; ++i)
      out.Samples[i] = static_cast<int16_t>(static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8));
  } else {
    // 8-bit samples are unsigned around 128.
    for (size_t i = 0; i < count; ++i) out.Samples[i] = static_cast<int16_t>((p[i] - 128) * 256);
  }
  // Steps over the whole chunk, including the bytes of a dropped partial frame.
  r.Skip(chunkSize, "samples");
}

} // namespace

TWave ParseWave(const uint8_t* data, size_t size, const std::string& fileName) {
  TByteReader r(data, size, fileName);
  if (ReadTag(r, "RIFF tag") != Tag("RIFF")) r.Fail("not a WAV file (no RIFF tag)", 0);
  r.ReadInt32("RIFF size"); // often wrong in the wild; the chunks are checked instead
  if (ReadTag(r, "WAVE tag") != Tag("WAVE")) r.Fail("not a WAV file (no WAVE tag)", 8);
  TWaveFormat format;
  TWave wave;
  bool haveData = false;
  // Ends at the first data chunk, so whatever follows it is not looked at. Each pass takes at
  // least the 8 header bytes, so chunks of size 0 cannot stall it.
  while (!haveData && r.Remaining() > 0) {
    const size_t at = r.Offset();
    if (r.Remaining() < 8) r.Fail("file ends inside a chunk header", at);
    const uint32_t tag = ReadTag(r, "chunk tag");
    // Taken as unsigned, so a size of 2^31 or more stays a large number and fails the checks
    // against Remaining.
    const uint32_t chunkSize = static_cast<uint32_t>(r.ReadInt32("chunk size"));
    if (tag == Tag("fmt ")) {
      ReadFormat(r, chunkSize, format);
    } else if (tag == Tag("data")) {
      ReadSamples(r, data, chunkSize, format, wave);
      haveData = true;
    } else {
      if (chunkSize > r.Remaining())
        r.Fail("chunk '" + Printable(std::string_view(reinterpret_cast<const char*>(data + at), 4)) + "' needs " +
                   std::to_string(chunkSize) + " bytes but only " + std::to_string(r.Remaining()) + " follow",
               at);
      r.Skip(chunkSize, "chunk");
    }
    // Chunks of odd size are padded to an even one; the pad of the last chunk
    // is often missing.
    if (!haveData && (chunkSize & 1) && r.Remaining() > 0) r.Skip(1, "chunk padding");
  }
  if (!haveData) r.Fail(format.Seen ? "no data chunk" : "no fmt chunk", r.Offset());
  return wave;
}

TWave LoadWaveFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return ParseWave(bytes.data(), bytes.size(), path);
}
