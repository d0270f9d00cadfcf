// The memory a map costs is bounded by its file: a map of many entities or
// pieces, loaded and played for a frame in which every monster starts to
// fall, takes at most 20 times its file size on the heap.
#include <gtest/gtest.h>

#include <functional>

#include "state/GameState.h"
#include "game/Jumping.h"
#include "game/Physics.h"
#include "platform/ScriptedPlatform.h"
#include "support/HeapBytes.h"
#include "world/Writers.h"

namespace {

constexpr uint64_t MaxBytesPerFileByte = 20;

struct TMemoryCase {
  const char* What;
  std::function<void(TMap&)> Fill;
};

void Entities(std::vector<std::unique_ptr<TMultiOb>>& list, int count, int32_t kind) {
  for (int i = 0; i < count; ++i) {
    auto e = std::make_unique<TMultiOb>();
    e->Kind = kind;
    e->Position = {i * 0.5, 3, 0};
    list.push_back(std::move(e));
  }
}

} // namespace

TEST(MemoryBound, AMapTakesAtMostTwentyTimesItsFileSize) {
  const TMemoryCase cases[] = {
      {"4000 monsters over nothing, all falling", [](TMap& m) { Entities(m.Monsters, 4000, 2); }},
      {"4000 plants", [](TMap& m) { Entities(m.Plants, 4000, 0); }},
      {"4000 decorations", [](TMap& m) { Entities(m.Decos, 4000, 1); }},
      {"4000 empty pieces", [](TMap& m) {
         for (int i = 0; i < 4000; ++i) m.Objects.push_back(std::make_unique<TObjekt>());
       }},
  };
  for (const TMemoryCase& c : cases) {
    ResetGameState();
    UseScriptedPlatform();
    std::vector<uint8_t> bytes;
    {
      TMap source;
      c.Fill(source);
      bytes = SerializeMap(source);
    }
    const uint64_t before = HeapBytes();
    GameMap = std::make_unique<TMap>();
    ParseMap(bytes.data(), bytes.size(), "E1M1", *GameMap);
    UpdatePhysics(); // nothing below: every monster begins its fall
    for (const auto& m : GameMap->Monsters) ASSERT_TRUE(m->Falling) << c.What;
    const uint64_t used = HeapBytes() - before;
    EXPECT_LE(used, MaxBytesPerFileByte * bytes.size())
        << c.What << ": " << used << " bytes for a file of " << bytes.size();
    GameMap.reset();
  }
}

// Every entry of a monster's table is the one a table of its own, built from
// the same height, would hold, bit for bit.
TEST(MemoryBound, TheSharedFallProfileGivesTheSameHeightsAsATableOfItsOwn) {
  const double bases[] = {0, 3, -0.25, 1e-300, 123456.789, -899, 0.1 + 0.2, 5e15};
  std::vector<double> own(HeightTableLength);
  for (double base : bases) {
    TMultiOb m;
    StartFall(m, base);
    BuildFallProfile(own.data(), own.size(), base);
    for (size_t i = 0; i < own.size(); ++i) ASSERT_EQ(m.FallTable[i], own[i]) << "base " << base << " entry " << i;
  }
}
