// Hand-built little-endian file images for the model and map tests: an
// oracle independent of the writers, plus patching of a field in place.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

struct TBytes {
  std::vector<uint8_t> B;

  TBytes& I(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) B.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  TBytes& D(double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) B.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  TBytes& V3(double x, double y, double z) { return D(x).D(y).D(z); }
  TBytes& Face(int32_t v0, int32_t t0, int32_t v1, int32_t t1, int32_t v2, int32_t t2) {
    return I(v0).I(t0).I(v1).I(t1).I(v2).I(t2);
  }
  size_t Size() const { return B.size(); }
};

inline std::vector<uint8_t> WithInt32(std::vector<uint8_t> bytes, size_t offset, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(u >> (8 * i));
  return bytes;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
