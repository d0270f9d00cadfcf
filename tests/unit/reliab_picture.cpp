// Damaged PNG files beyond a broken checksum or a cut in the middle: every
// cut, forged header fields with their CRC made right, pixel data that stops
// short of the rows the header announces while every chunk is intact, a
// damaged deflate stream behind a correct CRC, missing critical chunks and a
// chunk length past the end of the file. Each is an error naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <png.h>

#include "assets/Picture.h"
#include "support/PngBytes.h"
#include "world/DataError.h"

namespace {

using TBytes = std::vector<uint8_t>;

// A PNG file as its chunks, so that tests can edit one and write the file
// again with every CRC correct.
struct TChunk {
  std::string Type;
  TBytes Data;
};

std::vector<TChunk> Chunks(const TBytes& png) {
  std::vector<TChunk> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Big32(&png[at]);
    chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                      TBytes(png.begin() + at + 8, png.begin() + at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

TBytes Assemble(const std::vector<TChunk>& chunks) {
  TBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const TChunk& c : chunks) {
    const size_t at = png.size();
    png.resize(at + 12 + c.Data.size());
    PutBig32(&png[at], static_cast<uint32_t>(c.Data.size()));
    std::memcpy(&png[at + 4], c.Type.data(), 4);
    if (!c.Data.empty()) std::memcpy(&png[at + 8], c.Data.data(), c.Data.size());
    PutBig32(&png[at + 8 + c.Data.size()], Crc32(&png[at + 4], 4 + c.Data.size()));
  }
  return png;
}

TBytes Edited(const TBytes& png, const std::function<void(std::vector<TChunk>&)>& edit) {
  std::vector<TChunk> chunks = Chunks(png);
  edit(chunks);
  return Assemble(chunks);
}

TChunk& Find(std::vector<TChunk>& chunks, const std::string& type) {
  return *std::find_if(chunks.begin(), chunks.end(), [&](const TChunk& c) { return c.Type == type; });
}

// 4 x 3 RGBA with varied pixels, so that the deflate stream is not trivial.
TBytes Rgba4x3() {
  TBytes pixels(4 * 3 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 + 11);
  return EncodePng(4, 3, pixels);
}

// 4 x 2 with a palette of three colours (PLTE is then critical).
TBytes Palette4x2() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 2;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 3;
  const uint8_t colormap[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  const uint8_t indices[8] = {0, 1, 2, 0, 2, 1, 0, 1};
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, indices, 0, colormap));
  TBytes png(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, indices, 0, colormap));
  png.resize(size);
  return png;
}

std::string DecodeError(const TBytes& bytes, const std::string& name) {
  try {
    DecodePicture(bytes.data(), bytes.size(), name);
  } catch (const TDataError& e) {
    return e.what();
  }
  return "(decoded)";
}

} // namespace

TEST(DamagedPicture, EveryCutBeforeTheEndChunkIsRefused) {
  for (const TBytes& good : {Rgba4x3(), Palette4x2()}) {
    const TPicture whole = DecodePicture(good.data(), good.size(), "whole.png");
    // The last 12 bytes are the empty IEND chunk: a file cut inside it still
    // holds every pixel, and may decode, but only to the whole picture.
    const size_t endChunk = good.size() - 12;
    for (size_t n = 0; n < good.size(); ++n) {
      const TBytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
      try {
        const TPicture p = DecodePicture(cut.data(), cut.size(), "cut.png");
        EXPECT_GE(n, endChunk) << n << " of " << good.size() << " bytes decoded";
        EXPECT_TRUE(p.Width == whole.Width && p.Height == whole.Height && p.Pixels == whole.Pixels) << n;
      } catch (const TDataError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cut.png: ", 0), 0u) << n << ": " << e.what();
      }
    }
  }
}

TEST(DamagedPicture, ForgedOrMissingChunksAreRefusedThoughEveryCrcIsRight) {
  const TBytes rgba = Rgba4x3();
  const TBytes palette = Palette4x2();
  const auto header = [](size_t offset, uint32_t value, int bytes) {
    return [=](std::vector<TChunk>& c) {
      TBytes& d = Find(c, "IHDR").Data;
      if (bytes == 4)
        PutBig32(&d[offset], value);
      else
        d[offset] = uint8_t(value);
    };
  };
  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  const TCase cases[] = {
      // IHDR: width, height, bit depth, colour type, compression, filter, interlace.
      {"width 0", Edited(rgba, header(0, 0, 4))},
      {"height 0", Edited(rgba, header(4, 0, 4))},
      {"width 2^31", Edited(rgba, header(0, 0x80000000u, 4))},
      {"bit depth 3", Edited(rgba, header(8, 3, 1))},
      {"colour type 1", Edited(rgba, header(9, 1, 1))},
      {"16-bit palette", Edited(palette, header(8, 16, 1))},
      {"compression 1", Edited(rgba, header(10, 1, 1))},
      {"filter 1", Edited(rgba, header(11, 1, 1))},
      {"interlace 2", Edited(rgba, header(12, 2, 1))},
      // One row more than the pixel data holds; all chunks intact.
      {"rows missing", Edited(rgba, header(4, 4, 4))},
      {"damaged deflate stream",
       Edited(rgba, [](std::vector<TChunk>& c) {
         TBytes& d = Find(c, "IDAT").Data;
         for (size_t i = 2; i < d.size(); i += 3) d[i] ^= 0xa5;
       })},
      {"no IDAT", Edited(rgba, [](std::vector<TChunk>& c) { c.erase(c.begin() + (&Find(c, "IDAT") - c.data())); })},
      {"no PLTE", Edited(palette, [](std::vector<TChunk>& c) { c.erase(c.begin() + (&Find(c, "PLTE") - c.data())); })},
      {"no IHDR", Edited(rgba, [](std::vector<TChunk>& c) { c.erase(c.begin()); })},
      {"PLTE of 2 bytes", Edited(palette, [](std::vector<TChunk>& c) { Find(c, "PLTE").Data.resize(2); })},
  };
  for (const TCase& c : cases) {
    const std::string err = DecodeError(c.Bytes, "t3.png");
    EXPECT_EQ(err.rfind("t3.png: ", 0), 0u) << c.Name << ": " << err;
  }
}

TEST(DamagedPicture, BadChecksumOfThePaletteIsRefused) {
  TBytes png = Palette4x2();
  const size_t plte =
      size_t(std::search(png.begin(), png.end(), std::begin("PLTE"), std::end("PLTE") - 1) - png.begin());
  png[plte + 4 + Big32(&png[plte - 4])] ^= 0x01; // the CRC after the palette
  const std::string err = DecodeError(png, "font.png");
  EXPECT_EQ(err.rfind("font.png: ", 0), 0u) << err;
}

// A text chunk before the pixels whose length field claims almost 2 GB, in a
// file of 118 bytes. It must be refused without a buffer of that length ever
// being allocated: the sanitizer run caps single allocations and fails here
// if one is made.
TEST(DamagedPicture, AChunkLengthPastTheEndIsRefusedWithoutAllocatingIt) {
  TBytes png = Rgba4x3();
  const TBytes text = {0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'a', 0, 'b', 0, 0, 0, 0};
  png.insert(png.begin() + 33, text.begin(), text.end()); // right after IHDR
  const std::string err = DecodeError(png, "font.png");
  EXPECT_EQ(err.rfind("font.png: ", 0), 0u) << err;
}

namespace {

// Raw scan lines (each with its filter byte) as a zlib stream of stored
// blocks, so that a test can make any picture libpng's writer would not.
TBytes StoredZlib(const TBytes& raw) {
  TBytes z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n)), z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  const uint32_t adler = b << 16 | a;
  for (int s = 24; s >= 0; s -= 8) z.push_back(uint8_t(adler >> s));
  return z;
}

// A one-row picture of 16-bit samples in the given colour type, with the
// extra chunks placed before its pixel data.
TBytes SixteenBitRow(uint32_t width, uint8_t colourType, const std::vector<uint16_t>& samples,
                     const std::vector<TChunk>& extra = {}) {
  TBytes header(13, 0);
  PutBig32(&header[0], width);
  PutBig32(&header[4], 1);
  header[8] = 16;
  header[9] = colourType;
  TBytes row = {0}; // filter: none
  for (uint16_t s : samples) row.push_back(uint8_t(s >> 8)), row.push_back(uint8_t(s));
  std::vector<TChunk> chunks = {{"IHDR", header}};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  chunks.push_back({"IDAT", StoredZlib(row)});
  chunks.push_back({"IEND", {}});
  return Assemble(chunks);
}

TChunk Gamma(uint32_t gammaTimes100000) {
  TChunk c{"gAMA", TBytes(4)};
  PutBig32(c.Data.data(), gammaTimes100000);
  return c;
}

} // namespace

// What follows the end chunk is not part of the picture, whatever it looks
// like; a cut before it still is a damaged file (tested above).
TEST(PictureEdges, BytesAfterTheEndChunkAreIgnored) {
  const TBytes png = Rgba4x3();
  const TPicture clean = DecodePicture(png.data(), png.size(), "t0.png");
  const TBytes trailers[] = {
      {0},
      {'j', 'u', 'n', 'k', '\n'},
      {0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't'}, // a chunk claiming 2 GB
      TBytes(5000, 0xAB),
  };
  for (const TBytes& trailer : trailers) {
    TBytes padded = png;
    padded.insert(padded.end(), trailer.begin(), trailer.end());
    const TPicture again = DecodePicture(padded.data(), padded.size(), "t0.png");
    EXPECT_EQ(again.Pixels, clean.Pixels) << trailer.size() << " trailing bytes";
  }
}

// 16-bit samples without a gAMA chunk are taken as stored and scaled to 8
// bits (0x8000 is 128, not brightened as linear light would be); a gAMA
// chunk is honoured the same way for 16 and for 8 bits.
TEST(PictureEdges, SixteenBitSamplesComeOutAsStored) {
  struct TCase {
    const char* Name;
    TBytes Png;
    TBytes Expected; // the one row, RGBA, 8 bits
  };
  const TCase cases[] = {
      {"grey", SixteenBitRow(3, 0, {0x0000, 0x8000, 0xFFFF}),
       {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
      {"grey+alpha", SixteenBitRow(2, 4, {0x8000, 0x4000, 0x2000, 0xFFFF}), {128, 128, 128, 64, 32, 32, 32, 255}},
      {"rgb", SixteenBitRow(1, 2, {0x8000, 0x4000, 0xC000}), {128, 64, 191, 255}},
      {"rgba", SixteenBitRow(2, 6, {0x8000, 0x4000, 0x0000, 0x8000, 0x1234, 0xFEDC, 0x7F7F, 0x0000}),
       {128, 64, 0, 128, 18, 254, 127, 0}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DecodePicture(c.Png.data(), c.Png.size(), c.Name).Pixels, c.Expected) << c.Name;

  // The same grey ramp in 16 and in 8 bits, each saying its samples are
  // linear light: both come out converted alike.
  std::vector<uint16_t> wide;
  TBytes narrowRow = {0};
  for (int v = 0; v < 256; v += 17) wide.push_back(uint16_t(v * 257)), narrowRow.push_back(uint8_t(v));
  const TBytes png16 = SixteenBitRow(static_cast<uint32_t>(wide.size()), 0, wide, {Gamma(100000)});
  TBytes header(13, 0);
  PutBig32(&header[0], static_cast<uint32_t>(wide.size()));
  PutBig32(&header[4], 1);
  header[8] = 8;
  const TBytes png8 = Assemble({{"IHDR", header}, Gamma(100000), {"IDAT", StoredZlib(narrowRow)}, {"IEND", {}}});
  const TBytes from16 = DecodePicture(png16.data(), png16.size(), "16.png").Pixels;
  const TBytes from8 = DecodePicture(png8.data(), png8.size(), "8.png").Pixels;
  ASSERT_EQ(from16.size(), from8.size());
  for (size_t i = 0; i < from16.size(); ++i) EXPECT_NEAR(from16[i], from8[i], 1) << "byte " << i;
  EXPECT_GT(from16[4 * 8], 128) << "linear mid-grey is brightened for display";
}
