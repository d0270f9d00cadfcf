// PNG decoding and encoding without GL: any PNG becomes RGBA8 rows, bottom row
// first, as the textures expect. Used by texture loading, the content tools,
// the tests and the fuzzer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t MaxPictureSide = 8192;

struct TPicture {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels; // Width*Height*4 bytes, RGBA, bottom row first
};

// Throws TDataError naming the path and libpng's message.
TPicture ReadPicture(const std::string& path);
TPicture DecodePicture(const uint8_t* data, size_t size, const std::string& nameForErrors);

// Writes RGBA8 rows given top row first (the usual image order). The bytes
// depend only on the pixels, so generated content is reproducible. Throws
// TDataError naming the path.
void WritePng(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint8_t>& rgbaTopFirst);
// The same PNG file image in memory.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height,
                               const std::vector<uint8_t>& rgbaTopFirst);
