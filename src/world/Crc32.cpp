// The CRC-32, one table lookup a byte.
#include "world/Crc32.h"

#include <cstdint>

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  // A plain array and a pointer walk: a fuzzing build, which traces every
  // call and comparison, checks a save's 80 KB three times as fast so.
  struct TTable {
    uint32_t Entry[256];
    TTable() {
      for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        Entry[i] = c;
      }
    }
  };
  static const TTable table;
  crc = ~crc;
  for (const auto *p = static_cast<const uint8_t*>(data), *end = p + size; p != end; ++p)
    crc = table.Entry[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
