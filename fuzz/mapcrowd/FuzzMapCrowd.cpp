// Maps of up to 131 070 entities from a short input: the map the input holds,
// with one of its entity lists grown by copies of its entries (or of one
// chasing hunter) laid out in a pattern the input picks. The grown map is
// written as a file, loaded by the game's own start-up and played for a few
// frames. Its memory must stay within 20 times its file size, and a frame
// within the time-out: a per-entity table or a step over every pair of
// monsters would fail here.
//
// Input: byte 0 the list (bits 0-1: monsters, plants, decorations, all three)
// and the layout (bits 2-3: a grid 0.1 apart, a grid 0.5 apart, scattered,
// one spot); bytes 1-2 half the count (little-endian); byte 3 the number of
// frames (1 to 4); the rest a map file.
#include <cmath>

#include "PlayWorld.h"
#include "support/HeapBytes.h"

namespace {

constexpr uint64_t MaxBytesPerFileByte = 20;
// On one spot every pair of monsters is close and draws its headings, so the
// step costs the square of the crowd by its rule: that layout stays small.
constexpr size_t MaxOnOneSpot = 1500;

TGLVectord3 Laid(int layout, size_t i, const TGLVectord3& base) {
  const double row = static_cast<double>(i % 400), col = static_cast<double>(i / 400);
  switch (layout) {
  case 0: return {base.X + row * 0.1, base.Y, base.Z + col * 0.1};
  case 1: return {base.X + row * 0.5, base.Y, base.Z + col * 0.5};
  case 2: {
    const uint64_t h = (i + 1) * 0x9E3779B97F4A7C15ull;
    return {base.X + static_cast<double>(h >> 44) / 4096.0, base.Y, base.Z + static_cast<double>((h >> 20) & 0xFFFFF) / 4096.0};
  }
  default: return base;
  }
}

void Grow(std::vector<std::unique_ptr<TMultiOb>>& list, size_t count, int layout, bool hunters) {
  if (list.empty()) {
    auto m = std::make_unique<TMultiOb>();
    m->Kind = hunters ? 2 : 0;
    m->Scale = {1, 1, 1};
    list.push_back(std::move(m));
  }
  const size_t have = list.size();
  for (size_t i = have; i < count; ++i) {
    const TMultiOb& from = *list[i % have];
    auto e = std::make_unique<TMultiOb>();
    e->Kind = from.Kind;
    e->Position = Laid(layout, i, from.Position);
    e->Rotation = from.Rotation;
    e->Scale = from.Scale;
    list.push_back(std::move(e));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int lists = data[0] & 3, layout = (data[0] >> 2) & 3;
  size_t count = 2 * (static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8);
  if (layout == 3 && count > MaxOnOneSpot) count = MaxOnOneSpot;
  const int frames = 1 + data[3] % 4;

  TMap map;
  try {
    ParseMap(data + 4, size - 4, "E1M1", map);
  } catch (const TDataError&) {
    return 0; // the reader has its own target
  }
  if (lists == 0 || lists == 3) Grow(map.Monsters, count, layout, true);
  if (lists == 1 || lists == 3) Grow(map.Plants, count, layout, false);
  if (lists == 2 || lists == 3) Grow(map.Decos, count, layout, false);
  const std::vector<uint8_t> file = SerializeMap(map);
  map = TMap();

  TWorld& w = World();
  Restart(w);
  WriteBytes(w.Pack.File(MapFile).string(), file);
  GameMap.reset();
  const int64_t before = static_cast<int64_t>(HeapBytes());
  try {
    StartMap();
    CheckLoadedData();
  } catch (const TDataError&) {
    return 0; // the cross-checks have their own tests
  }
  for (int i = 0; i < frames; ++i) {
    w.Platform->AdvanceMicroseconds(16000);
    Application.ProcessOnce(false);
  }
  const int64_t used = static_cast<int64_t>(HeapBytes()) - before;
  FUZZ_CHECK(used <= static_cast<int64_t>(MaxBytesPerFileByte * file.size() + (1u << 20)),
             std::to_string(used) + " bytes on the heap for a map file of " + std::to_string(file.size()));
  return 0;
}
