// PNG decoding and encoding: pixel layout, conversion to RGBA8, and damaged or
// oversized files refused with an error naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <png.h>

#include "assets/Picture.h"
#include "support/PngBytes.h"
#include "support/TempDir.h"
#include "world/DataError.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Top row A B C (C fully transparent), bottom row D E F.
const TBytes TopFirst3x2 = {
    10, 20, 30, 255,  40, 50, 60, 255,  70, 80, 90, 0,     // A B C
    1, 2, 3, 255,     4, 5, 6, 128,     7, 8, 9, 255,      // D E F
};
// The same pixels with the two rows swapped, which is the order TPicture holds them in.
const TBytes BottomFirst3x2 = {
    1, 2, 3, 255,     4, 5, 6, 128,     7, 8, 9, 255,      // D E F
    10, 20, 30, 255,  40, 50, 60, 255,  70, 80, 90, 0,     // A B C
};

// Returns an empty vector when the file cannot be opened, so a caller comparing two files has to
// rule that out itself.
TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A valid 1 x 1 file whose IHDR claims another size, with a correct CRC, so
// that only the size itself is wrong.
TBytes WithForgedSize(uint32_t width, uint32_t height) {
  // The 1 x 1 picture supplies a well-formed file. Only its header is rewritten, so its pixel data
  // remains that of a single pixel.
  TBytes png = EncodePng(1, 1, {1, 2, 3, 4});
  // 8-byte signature, then IHDR: length (4), type (4), width, height, ... CRC.
  PutBig32(&png[16], width);
  PutBig32(&png[20], height);
  // The checksum covers the chunk type and its 13 data bytes, 4 + 13 = 17 bytes from offset 12,
  // and is stored right behind them at 12 + 17 = 29. It has to be computed after both sizes are
  // written.
  PutBig32(&png[29], Crc32(&png[12], 17));
  return png;
}

// Encodes with libpng directly, for colour types our own writer never makes.
TBytes EncodeWithFormat(uint32_t width, uint32_t height, uint32_t format, const TBytes& pixels) {
  png_image image;
  // libpng's simplified interface expects a zeroed structure with the version set before any call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  // A first pass that only measures: it sets size, which then dimensions the buffer for the real
  // write.
  png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr);
  TBytes bytes(size);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

} // namespace

TEST(Picture, FileRoundTripPutsBottomRowFirstAndKeepsAlpha) {
  TTempDir dir;
  const std::string path = dir.File("abc.png");
  WritePng(path, 3, 2, TopFirst3x2);

  const TPicture picture = ReadPicture(path);
  EXPECT_EQ(picture.Width, 3u);
  EXPECT_EQ(picture.Height, 2u);
  // Pixel C has alpha 0 and must still come back as 70, 80, 90: colour under full transparency is
  // not dropped.
  EXPECT_EQ(picture.Pixels, BottomFirst3x2);
}

TEST(Picture, NonSquareOddSizeKeepsItsOwnSize) {
  TBytes pixels(3 * 5 * 4);
  // The values wrap at 256 but do not repeat within these 60 bytes, since 7 and 256 share no
  // factor. A byte landing in the wrong place is therefore noticed.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + 1);
  const TBytes png = EncodePng(3, 5, pixels);
  const TPicture decoded = DecodePicture(png.data(), png.size(), "odd.png");
  ASSERT_EQ(decoded.Width, 3u);
  ASSERT_EQ(decoded.Height, 5u);
  ASSERT_EQ(decoded.Pixels.size(), pixels.size());
  // A row is 3 x 4 = 12 bytes. For buffer row 0 the source is bytes 48 to 59, the last row of the
  // picture as given.
  for (uint32_t row = 0; row < 5; ++row) // picture row 4 - row lands in buffer row row
    EXPECT_TRUE(std::equal(pixels.begin() + (4 - row) * 12, pixels.begin() + (5 - row) * 12,
                           decoded.Pixels.begin() + row * 12))
        << "buffer row " << row;
}

TEST(Picture, OtherColourTypesBecomeRgba8) {
  struct TCase {
    const char* Name;
    uint32_t Format;
    TBytes Pixels;   // 2 x 1, in Format
    TBytes Expected; // 2 x 1 RGBA
  };
  // Grey is copied to all three colours, and a format without alpha becomes opaque: grey 200 gives
  // 200, 200, 200, 255.
  const TCase cases[] = {
      {"grey", PNG_FORMAT_GRAY, {0, 200}, {0, 0, 0, 255, 200, 200, 200, 255}},
      {"grey+alpha", PNG_FORMAT_GA, {90, 0, 30, 255}, {90, 90, 90, 0, 30, 30, 30, 255}},
      {"rgb", PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
  };
  for (const TCase& c : cases) {
    const TBytes png = EncodeWithFormat(2, 1, c.Format, c.Pixels);
    EXPECT_EQ(DecodePicture(png.data(), png.size(), c.Name).Pixels, c.Expected) << c.Name;
  }
}

TEST(Picture, EncodingIsDeterministicAndMatchesTheFile) {
  TTempDir dir;
  WritePng(dir.File("a.png"), 3, 2, TopFirst3x2);
  WritePng(dir.File("b.png"), 3, 2, TopFirst3x2);
  const TBytes a = FileBytes(dir.File("a.png"));
  // Two unreadable files would both read as empty and compare equal, so the first must be shown to
  // hold something.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, FileBytes(dir.File("b.png")));
  EXPECT_EQ(a, EncodePng(3, 2, TopFirst3x2));
}

TEST(Picture, WriterRefusesBadArguments) {
  TTempDir dir;
  // A 3 x 2 picture needs 3 x 2 x 4 = 24 bytes, so 23 is one too few.
  EXPECT_THROW(WritePng(dir.File("short.png"), 3, 2, TBytes(23)), TDataError);
  EXPECT_THROW(WritePng(dir.File("empty.png"), 0, 2, {}), TDataError);
  try {
    WritePng(dir.File("no-such-dir/x.png"), 3, 2, TopFirst3x2);
    ADD_FAILURE() << "writing into a missing directory did not throw";
  } catch (const TDataError& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-dir/x.png"), std::string::npos) << e.what();
  }
}

TEST(Picture, DamagedOrOversizedFilesGiveNamedErrors) {
  const TBytes good = EncodePng(3, 2, TopFirst3x2);
  const auto idat = std::search(good.begin(), good.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, good.end());
  const size_t idatAt = size_t(idat - good.begin());
  // The big-endian chunk length sits in the four bytes before the type. The lower two are enough
  // for a file this small.
  const size_t idatLength = size_t(good[idatAt - 2]) << 8 | good[idatAt - 1];
  TBytes badIdatCrc = good;
  // Skips the four type bytes and the data to reach the first byte of the checksum. XOR with a
  // non-zero value changes it whatever it was.
  badIdatCrc[idatAt + 4 + idatLength] ^= 0x5a;
  TBytes badIhdrCrc = good;
  badIhdrCrc[29] ^= 0x01;

  struct TCase {
    const char* Name;
    TBytes Bytes;
    const char* Expected; // part of the message
  };
  // The wide and tall rows are one past the limit of 8192 and fail on size. The last row is
  // exactly at the limit, so its size is acceptable, and it must fail because one pixel's data
  // cannot fill 8192 x 8192.
  const TCase cases[] = {
      {"empty.png", {}, "empty"},
      {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "PNG"},
      {"signature-only.png", TBytes(good.begin(), good.begin() + 8), "PNG"},
      {"truncated.png", TBytes(good.begin(), good.begin() + good.size() / 2), "PNG"},
      {"bad-idat-crc.png", badIdatCrc, "CRC"},
      {"bad-ihdr-crc.png", badIhdrCrc, "CRC"},
      {"million.png", WithForgedSize(1000000, 1000000), "1000000 x 1000000"},
      {"wide.png", WithForgedSize(MaxPictureSide + 1, 1), "8193 x 1"},
      {"tall.png", WithForgedSize(1, MaxPictureSide + 1), "1 x 8193"},
      {"huge-claim.png", WithForgedSize(MaxPictureSide, MaxPictureSide), "too short"},
  };
  for (const TCase& c : cases) {
    try {
      DecodePicture(c.Bytes.data(), c.Bytes.size(), c.Name);
      ADD_FAILURE() << c.Name << " decoded without error";
    } catch (const TDataError& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the start, so the message has to begin with the
      // file's name.
      EXPECT_EQ(message.rfind(c.Name, 0), 0u) << message;
      EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
    }
  }
}

TEST(Picture, ReadPictureNamesAMissingFile) {
  TTempDir dir;
  const std::string path = dir.File("missing.png");
  try {
    ReadPicture(path);
    ADD_FAILURE() << "no error";
  } catch (const TDataError& e) {
    // The whole path is looked for, not just the file name.
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}
