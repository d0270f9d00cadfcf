// PNG decoding through the texture-reading path, without GL. A refused file
// gives an error that starts with its name; an accepted one has a size within
// the limits and exactly Width x Height RGBA pixels. Small accepted pictures
// go once more through our encoder and back, which must keep every pixel.
#include <algorithm>

#include "FuzzCheck.h"
#include "assets/Picture.h"
#include "world/DataError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string Name = "data/Textures/t0.png";
  TPicture p;
  try {
    p = DecodePicture(data, size, Name);
  } catch (const TDataError& e) {
    FUZZ_CHECK(StartsWith(e.what(), Name + ": "), e.what());
    return 0;
  }
  FUZZ_CHECK(p.Width >= 1 && p.Width <= MaxPictureSide && p.Height >= 1 && p.Height <= MaxPictureSide,
             std::to_string(p.Width) + " x " + std::to_string(p.Height));
  FUZZ_CHECK(p.Pixels.size() == static_cast<size_t>(p.Width) * p.Height * 4, "pixel buffer of the wrong size");

  if (static_cast<uint64_t>(p.Width) * p.Height > 4096) return 0;
  // The encoder takes rows top first; the decoder gives them bottom first.
  const size_t row = static_cast<size_t>(p.Width) * 4;
  std::vector<uint8_t> topFirst(p.Pixels.size());
  for (uint32_t y = 0; y < p.Height; ++y)
    std::copy_n(p.Pixels.begin() + static_cast<std::ptrdiff_t>(row * (p.Height - 1 - y)), row,
                topFirst.begin() + static_cast<std::ptrdiff_t>(row * y));
  const std::vector<uint8_t> png = EncodePng(p.Width, p.Height, topFirst);
  const TPicture back = DecodePicture(png.data(), png.size(), "again.png");
  FUZZ_CHECK(back.Width == p.Width && back.Height == p.Height && back.Pixels == p.Pixels,
             "encoding and decoding again changed the picture");
  return 0;
}
