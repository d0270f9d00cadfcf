// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), which the
// demo's end record and every PNG chunk carry. Used by the demo format, the
// content generator's PNG writer and the tests that forge PNG chunks.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC of size bytes at data. A CRC over several pieces is had by passing
// the CRC of the ones before as crc.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);
