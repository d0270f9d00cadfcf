// Dispatch of the platform calls to the installed backend, and the parts of
// the platform that need no backend: the file test and the random generator.
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/Win32.h"

namespace {
std::unique_ptr<TPlatformBackend> Backend;

// PCG32 (XSH RR): small, fast and the same on every platform.
uint64_t RandomState = 0x853c49e6748fea9bULL;
uint32_t SeedValue = 0;

// What the game's clock adds to the backend's readings.
uint32_t TickOffset = 0;
uint64_t CounterOffset = 0;

uint32_t NextRandom32() {
  uint64_t old = RandomState;
  RandomState = old * 6364136223846793005ULL + 1442695040888963407ULL;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
} // namespace

TPlatformBackend& SetPlatformBackend(std::unique_ptr<TPlatformBackend> backend) {
  Backend = std::move(backend);
  // Offsets were taken against the clock of the backend before.
  TickOffset = 0;
  CounterOffset = 0;
  return *Backend;
}

TPlatformBackend& PlatformBackend() {
  if (!Backend) {
    std::fprintf(stderr, "internal error: no platform backend installed\n");
    std::abort();
  }
  return *Backend;
}

bool HasPlatformBackend() { return Backend != nullptr; }

bool KeyDownIsRepeat = false;

uint32_t GetTickCount() { return PlatformBackend().TickCount() + TickOffset; }
// In unsigned arithmetic: an offset wraps the counter instead of overflowing.
int64_t HighResCounter() {
  return static_cast<int64_t>(static_cast<uint64_t>(PlatformBackend().Counter()) + CounterOffset);
}

void SetGameClock(uint32_t tick, int64_t counter) {
  TickOffset = tick - PlatformBackend().TickCount();
  CounterOffset = static_cast<uint64_t>(counter) - static_cast<uint64_t>(PlatformBackend().Counter());
}
int64_t HighResFrequency() { return PlatformBackend().CounterFrequency(); }
bool IsKeyHeld(int vk) { return PlatformBackend().KeyHeld(vk); }
TPoint GetCursorPos() { return PlatformBackend().CursorPos(); }
void SetCursorPos(int32_t x, int32_t y) { PlatformBackend().SetCursorPos(x, y); }
void ShowCursor(bool visible) { PlatformBackend().SetCursorVisible(visible); }
TPoint ScreenSize() { return PlatformBackend().ScreenSize(); }
void PresentFrame() { PlatformBackend().SwapBuffers(); }
void SetWindowIcon(int32_t width, int32_t height, const std::vector<uint8_t>& rgbaTopFirst) {
  PlatformBackend().SetWindowIcon(width, height, rgbaTopFirst);
}

namespace {
// 0 missing, 1 a file (or anything else that is not a directory), 2 a directory.
int EntryKind(const std::string& path) {
#ifdef _WIN32
  // The narrow stat reads names in the ANSI code page; ours are UTF-8.
  struct _stat64 st {};
  if (::_wstat64(WidePath(path).c_str(), &st) != 0) return 0;
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
#endif
  return S_ISDIR(st.st_mode) ? 2 : 1;
}
} // namespace

bool FileExists(const std::string& path) { return EntryKind(path) == 1; }

bool DirectoryExists(const std::string& path) { return EntryKind(path) == 2; }

int32_t Random(int32_t n) {
  if (n <= 0) return 0;
  // Multiply-shift maps the 32-bit draw onto 0 .. n-1 without a modulo bias
  // worth speaking of for the small ranges the game uses.
  return static_cast<int32_t>((static_cast<uint64_t>(NextRandom32()) * static_cast<uint64_t>(n)) >> 32);
}

void SeedRandom(uint32_t seed) {
  SeedValue = seed;
  RandomState = 0;
  NextRandom32();
  RandomState += 0x853c49e6748fea9bULL + seed;
  NextRandom32();
}

uint32_t RandomSeed() { return SeedValue; }

TRandomState RandomGeneratorState() { return {RandomState, SeedValue}; }

void SetRandomGeneratorState(const TRandomState& state) {
  RandomState = state.State;
  SeedValue = state.Seed;
}
