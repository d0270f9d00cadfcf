// Bytes in use on the heap, for tests that bound the memory an input costs:
// the sanitizer's count in a sanitizer build (glibc's figures do not see its
// allocator), glibc's otherwise.
#pragma once

#include <cstdint>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define VRESK_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VRESK_HEAP_ASAN 1
#endif
#endif
#ifdef VRESK_HEAP_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline uint64_t HeapBytes() {
#ifdef VRESK_HEAP_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}
