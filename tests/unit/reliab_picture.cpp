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
