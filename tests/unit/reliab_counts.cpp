// Record counts whose byte size is a multiple of 2^32: a size check done in 32
// bits sees 0 bytes needed and lets the count through to the allocation. Each
// count field of both formats, with the record size the reader checks it
// against, must be refused with the full 64-bit byte count named.
#include <gtest/gtest.h>

#include "platform/ScriptedPlatform.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"
#include "world/Map.h"
#include "world/Objekt.h"
#include "world/Writers.h"

namespace {

TObjekt Triangle(int frames) {
  TObjekt m;
  for (int f = 0; f < frames; ++f) m.Frames.push_back({{0, 0, 0}, {1, 0, 0}, {0, 1, double(f)}});
  m.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  m.Faces = {{0, 0, 1, 1, 2, 2}};
  return m;
}

std::unique_ptr<TMultiOb> Entity(int32_t kind) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  return e;
}

struct TCountField {
  size_t Offset;
  const char* Field;     // as the error names it, with its context
  uint64_t RecordBytes;  // what the reader checks the count against
};

// The count n = 2^32 / gcd(2^32, record size) is the smallest whose byte
// size wraps to exactly 0 in 32 bits.
int32_t WrappingCount(uint64_t recordBytes) {
  uint64_t n = uint64_t(1) << 32;
  for (uint64_t r = recordBytes; r % 2 == 0; r /= 2) n /= 2;
  return static_cast<int32_t>(n);
}

template <typename Parse>
void ExpectEveryWrapRefused(const std::vector<uint8_t>& good, const std::string& name,
                            const std::vector<TCountField>& fields, Parse parse) {
  for (const TCountField& c : fields) {
    const int32_t n = WrappingCount(c.RecordBytes);
    ASSERT_EQ(static_cast<uint32_t>(uint64_t(uint32_t(n)) * c.RecordBytes), 0u) << c.Field;
    const std::vector<uint8_t> bytes = WithInt32(good, c.Offset, n);
    const std::string expected = std::string(c.Field) + " " + std::to_string(n) + " needs " +
                                 std::to_string(uint64_t(uint32_t(n)) * c.RecordBytes) + " bytes but only " +
                                 std::to_string(good.size() - c.Offset - 4) + " follow at byte " +
                                 std::to_string(c.Offset);
    try {
      parse(bytes);
      ADD_FAILURE() << c.Field << " " << n << " was accepted";
    } catch (const TDataError& e) {
      EXPECT_TRUE(Contains(e.what(), name + ": ") && Contains(e.what(), expected)) << e.what() << "\n  wanted: " << expected;
    }
  }
}

} // namespace

TEST(WrappingCounts, ModelCountsAreRefusedBeforeAnythingIsSized) {
  // 2 frames of 3 vertices, 3 texture coordinates, 1 face (236 bytes).
  const std::vector<uint8_t> good = SerializeModel(Triangle(2));
  ASSERT_EQ(good.size(), 236u);
  const std::vector<TCountField> fields = {
      {0, "FrameCount", 4},            // a frame is at least its VertexCount
      {4, "frame 0: VertexCount", 24},
      {80, "frame 1: VertexCount", 24},
      {156, "TexCoordCount", 16},
      {208, "FaceCount", 24},
  };
  ExpectEveryWrapRefused(good, "monster_0", fields, [](const std::vector<uint8_t>& b) {
    TObjekt m;
    ParseModel(b.data(), b.size(), "monster_0", m);
  });
}

TEST(WrappingCounts, MapCountsAreRefusedBeforeAnythingIsSized) {
  UseScriptedPlatform();
  // One piece of 3 vertices, 3 texture coordinates and 1 face, then one
  // monster, one plant and one decoration.
  TMap map;
  auto piece = std::make_unique<TObjekt>(Triangle(1));
  map.Objects.push_back(std::move(piece));
  map.Monsters.push_back(Entity(0));
  map.Plants.push_back(Entity(1));
  map.Decos.push_back(Entity(1));
  const std::vector<uint8_t> good = SerializeMap(map);
  ASSERT_EQ(good.size(), 432u);
  const std::vector<TCountField> fields = {
      {0, "ObjectCount", 44}, // a piece without vertices, coordinates or faces
      {36, "piece 0: VertexCount", 24},
      {112, "piece 0: TexCoordCount", 16},
      {164, "piece 0: FaceCount", 24},
      {192, "MonsterCount", 76},
      {272, "PlantCount", 76},
      {352, "DecoCount", 76},
  };
  ExpectEveryWrapRefused(good, "E1M1", fields, [](const std::vector<uint8_t>& b) {
    TMap m;
    ParseMap(b.data(), b.size(), "E1M1", m);
  });
}
