// The content generator's PNG writer: RGBA8 pictures compressed by our own
// deflate, so the pack's bytes depend on the pixels alone and not on the
// libpng or zlib the build machine has (their output differs between
// versions). The files are ordinary PNGs; the game reads them with libpng.
#pragma once

#include <cstdint>
#include <vector>

// rgbaTopFirst holds width * height * 4 bytes, top row first.
std::vector<uint8_t> EncodePortablePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgbaTopFirst);
