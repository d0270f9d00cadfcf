// Map files: layout, entity start values, plant phases, the writer, and
// refusal of damaged files with the file, field and offset named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/ScriptedPlatform.h"
#include "support/TempDir.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"
#include "world/Map.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace {

// One piece of 3 vertices, 3 texture coordinates and 1 face, one monster,
// then the given numbers of plants and decorations. With none of either it is
// 280 bytes. Offsets: piece 0 at 4 (VertexCount 36, TexCoordCount 112,
// FaceCount 164, the face 168), MonsterCount 192, the monster 196,
// PlantCount 272, plants from 276, then DecoCount.
std::vector<uint8_t> SmallMap(int plants = 0, int decos = 0, int32_t plantKind = 0) {
  TBytes b;
  b.I(1);
  b.I(5).V3(1.0, 0.5, 0.25).I(3);
  b.I(3).V3(0, 0, 0).V3(1, 0, 0).V3(0, 0, 1);
  b.I(3).D(0).D(0).D(1).D(0).D(0).D(1);
  b.I(1).Face(0, 0, 1, 1, 2, 2);
  b.I(1).I(2).V3(3.5, -1, 7).V3(0, 90, 0).V3(1, 1, 1);
  b.I(plants);
  // Each plant moves DecoCount along by 76 bytes: it lies at 276 with no plants and at 352 with
  // one.
  for (int i = 0; i < plants; ++i) b.I(plantKind).V3(i, 0, -i).V3(0, 0, 0).V3(2, 2, 2);
  b.I(decos);
  for (int i = 0; i < decos; ++i) b.I(1).V3(0, 0, i).V3(10, 20, 30).V3(0.5, 0.5, 0.5);
  return b.B;
}

std::unique_ptr<TMultiOb> Entity(int32_t kind) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  return e;
}

// A map already holding lists and a gore, to show that a refused file
// changes nothing.
void FillPrevious(TMap& m) {
  m.Objects.push_back(std::make_unique<TObjekt>());
  m.Objects[0]->TextureIndex = 9;
  m.Monsters.push_back(Entity(1));
  m.Plants.push_back(Entity(1));
  m.Plants[0]->AnimStart = 77;
  m.Gores.push_back(Entity(0));
}

// Must be kept in step with FillPrevious. The ASSERTs guard the indexing after them; a failed one
// returns from this helper only, and the calling test goes on.
void ExpectPrevious(const TMap& m) {
  ASSERT_EQ(m.ObjectCount(), 1);
  EXPECT_EQ(m.Objects[0]->TextureIndex, 9);
  EXPECT_EQ(m.Monsters.size(), 1u);
  ASSERT_EQ(m.Plants.size(), 1u);
  EXPECT_EQ(m.Plants[0]->AnimStart, 77);
  EXPECT_EQ(m.Decos.size(), 0u);
  EXPECT_EQ(m.Gores.size(), 1u);
}

// Turns the outcome into text: the message of the TDataError, or a fixed string that contains none
// of the fragments the tests look for, so an accepted file fails them too. An exception of another
// type passes through and fails the test.
std::string ParseError(const std::vector<uint8_t>& bytes, TMap& into) {
  try {
    ParseMap(bytes.data(), bytes.size(), "data/Maps/E1M1", into);
  } catch (const TDataError& e) {
    return e.what();
  }
  return "(no error)";
}

// Installs a scripted platform and reseeds the random numbers before each test, so the test
// controls the clock and the random plant phases do not depend on which tests ran earlier.
class MapFile : public ::testing::Test {
protected:
  void SetUp() override {
    Platform = &UseScriptedPlatform();
    SeedRandom(1234);
  }
  TScriptedPlatform* Platform = nullptr;
};

} // namespace

TEST_F(MapFile, EmptyMapIsSixteenZeroBytes) {
  // Four 4-byte counts, all zero: pieces, monsters, plants and decorations. Gores have no count in
  // the file.
  const std::vector<uint8_t> bytes(16, 0);
  TMap m;
  ParseMap(bytes.data(), bytes.size(), "empty", m);
  EXPECT_EQ(m.ObjectCount(), 0);
  EXPECT_TRUE(m.Monsters.empty() && m.Plants.empty() && m.Decos.empty() && m.Gores.empty());
  EXPECT_EQ(SerializeMap(TMap{}), bytes);
}

TEST_F(MapFile, SmallMapLoadsPieceAndMonsterInPlace) {
  const std::vector<uint8_t> bytes = SmallMap();
  ASSERT_EQ(bytes.size(), 280u);
  TMap m;
  ParseMap(bytes.data(), bytes.size(), "m", m);

  ASSERT_EQ(m.ObjectCount(), 1);
  const TObjekt& p = *m.Objects[0];
  EXPECT_EQ(p.TextureIndex, 5);
  EXPECT_EQ(p.Color.X, 1.0);
  EXPECT_EQ(p.Color.Z, 0.25);
  EXPECT_EQ(p.PieceKind, 3);
  ASSERT_EQ(p.FrameCount(), 1);
  ASSERT_EQ(p.VertexCount(), 3);
  EXPECT_EQ(p.Frames[0][2].Z, 1.0);
  ASSERT_EQ(p.TexCoordCount(), 3);
  EXPECT_EQ(p.TexCoords[2].V, 1.0);
  ASSERT_EQ(p.FaceCount(), 1);
  EXPECT_EQ(p.Faces[0].V2, 2);

  ASSERT_EQ(m.Monsters.size(), 1u);
  const TMultiOb& mo = *m.Monsters[0];
  EXPECT_EQ(mo.Kind, 2);
  EXPECT_EQ(mo.Position.X, 3.5);
  EXPECT_EQ(mo.Position.Z, 7);
  EXPECT_EQ(mo.Rotation.Y, 90);
  EXPECT_EQ(mo.Scale.Z, 1);
  EXPECT_TRUE(m.Plants.empty() && m.Decos.empty());

  EXPECT_EQ(SerializeMap(m), bytes);
}

TEST_F(MapFile, EntitiesStartFromTheirInitialValues) {
  // The file holds only kind, position, rotation and scale; whatever state an
  // entity had when it was written does not come back.
  const std::vector<double> Drops(HeightTableLength, -1);
  TMap src;
  // Plants are left out because loading gives them an AnimLength and a random AnimStart, which the
  // next test checks.
  for (auto* list : {&src.Monsters, &src.Decos}) {
    auto e = Entity(2);
    e->Frame = 12;
    e->AnimStart = 5;
    e->State = 3;
    e->AnimLength = 9;
    e->FloorIndex = 4;
    e->FallStart = 8;
    e->Health = -7;
    e->Falling = true;
    e->FallTable.Start(&Drops[0], 1.5);
    list->push_back(std::move(e));
  }
  const std::vector<uint8_t> bytes = SerializeMap(src);
  TMap m;
  ParseMap(bytes.data(), bytes.size(), "m", m);
  for (const auto* list : {&m.Monsters, &m.Decos}) {
    ASSERT_EQ(list->size(), 1u);
    const TMultiOb& e = *(*list)[0];
    EXPECT_EQ(e.Kind, 2);
    EXPECT_EQ(e.Frame, 0);
    EXPECT_EQ(e.AnimStart, 0);
    EXPECT_EQ(e.State, 0);
    EXPECT_EQ(e.AnimLength, 0);
    EXPECT_EQ(e.FloorIndex, 0);
    EXPECT_EQ(e.FallStart, 0);
    EXPECT_EQ(e.Health, 50);
    EXPECT_FALSE(e.Falling);
    ASSERT_EQ(e.FallTable.size(), 10001u);
    for (size_t i = 0; i < e.FallTable.size(); ++i) ASSERT_EQ(e.FallTable[i], 0) << i;
  }
}

TEST_F(MapFile, PlantsStartAtARandomPointOfTheirSwayCycle) {
  // MaxBack is how many ticks before the load AnimStart may lie at most.
  struct Case {
    int32_t Kind, AnimLength;
    uint32_t MaxBack;
  };
  // The bound is 33 * AnimLength - 1: 33 * 300 - 1 = 9899 and 33 * 150 - 1 = 4949. Kinds 2 and -1
  // do not sway, so their start must equal the tick of the load.
  const Case cases[] = {{0, 300, 9899}, {1, 150, 4949}, {2, 0, 0}, {-1, 0, 0}};
  // The second tick lies just after the wrap of the 32-bit clock.
  for (uint32_t tick : {1000000u, 5u})
    for (const Case& c : cases) {
      // Set before ParseMap, because the start points are counted back from the clock at load
      // time.
      Platform->Tick = tick;
      const std::vector<uint8_t> bytes = SmallMap(40, 0, c.Kind);
      TMap m;
      ParseMap(bytes.data(), bytes.size(), "m", m);
      ASSERT_EQ(m.Plants.size(), 40u);
      std::set<int32_t> starts;
      for (const auto& p : m.Plants) {
        EXPECT_EQ(p->AnimLength, c.AnimLength) << c.Kind;
        // AnimStart is a signed field holding a 32-bit tick, so the distance must be taken with
        // wrap-around. At tick 5 a start 100 ticks back is stored as -95, and the difference is
        // still 100.
        const int32_t back = TickDiff(tick, static_cast<uint32_t>(p->AnimStart));
        EXPECT_TRUE(back >= 0 && static_cast<uint32_t>(back) <= c.MaxBack) << c.Kind << " " << back;
        // Collects the distinct starts. Among 40 plants at least two must differ when the kind
        // sways, and just one value may remain when it does not.
        starts.insert(p->AnimStart);
      }
      // Swaying plants must not move in step.
      EXPECT_EQ(starts.size() > 1, c.AnimLength > 0) << c.Kind;
    }
}

TEST_F(MapFile, LoadReplacesTheFourListsAndLeavesGores) {
  TTempDir dir;
  // File a fills all four lists and file b only Decos, so loading b second shows lists shrinking
  // and emptying, not just growing.
  WriteBytes(dir.File("a"), SmallMap(2, 3));
  TMap b;
  b.Decos.push_back(Entity(1));
  WriteMapFile(dir.File("b"), b);

  TMap m;
  m.Gores.push_back(Entity(1));
  // The address tells a gore that was left alone from one that was recreated, which the count
  // would not.
  TMultiOb* gore = m.Gores[0].get();
  m.LoadFromFile(dir.File("a"));
  EXPECT_EQ(m.ObjectCount(), 1);
  EXPECT_EQ(m.Plants.size(), 2u);
  EXPECT_EQ(m.Decos.size(), 3u);
  m.LoadFromFile(dir.File("b"));
  EXPECT_EQ(m.ObjectCount(), 0);
  EXPECT_TRUE(m.Monsters.empty() && m.Plants.empty());
  EXPECT_EQ(m.Decos.size(), 1u);
  ASSERT_EQ(m.Gores.size(), 1u);
  EXPECT_EQ(m.Gores[0].get(), gore);
}

TEST_F(MapFile, WriterAndReaderRoundTripThroughAFile) {
  TMap src;
  for (int i = 0; i < 3; ++i) {
    auto p = std::make_unique<TObjekt>();
    p->TextureIndex = i * 7 - 1;
    p->PieceKind = i + 1;
    p->Color = {0.1 * i, 0.2, 1.0 / 3};
    p->Frames.resize(1);
    for (int v = 0; v < 4 + i; ++v) p->Frames[0].push_back({v * 1.5, -v * 0.1, 1e-9 * v});
    p->TexCoords = {{0, 0}, {1, 1}};
    p->Faces = {{0, 0, 1, 1, 3, 0}, {2, 1, 3, 0, 0, 1}};
    src.Objects.push_back(std::move(p));
  }
  // A piece without frames is stored with no vertices.
  src.Objects.push_back(std::make_unique<TObjekt>());
  for (int i = 0; i < 4; ++i) {
    auto e = Entity(i % 3);
    e->Position = {i * 2.0, 0.5, -i * 3.0};
    e->Rotation = {0, i * 45.0, 0};
    e->Scale = {1, 1.5, 2};
    src.Monsters.push_back(std::move(e));
  }
  src.Plants.push_back(Entity(1));
  src.Decos.push_back(Entity(0));
  src.Gores.push_back(Entity(1)); // not stored

  TTempDir dir;
  WriteMapFile(dir.File("E1M1"), src);
  const std::vector<uint8_t> written = ReadWholeFile(dir.File("E1M1"));
  // 16 for the four list counts; per full piece 44 (texture 4, colour 24, kind 4, three counts 12)
  // plus 2 texture coordinates and 2 faces; 24 for each of the 15 vertices; 44 for the empty
  // piece; 76 for each of the 6 stored entities. That makes 1248.
  EXPECT_EQ(written.size(), 16u + 3 * (44 + 16 * 2 + 24 * 2) + 24 * (4 + 5 + 6) + 44 + 76 * 6);

  TMap back;
  back.LoadFromFile(dir.File("E1M1"));
  ASSERT_EQ(back.ObjectCount(), 4);
  for (int i = 0; i < 3; ++i) {
    const TObjekt& a = *src.Objects[i];
    const TObjekt& b = *back.Objects[i];
    EXPECT_EQ(b.TextureIndex, a.TextureIndex);
    EXPECT_EQ(b.PieceKind, a.PieceKind);
    EXPECT_EQ(b.Color.Z, a.Color.Z);
    ASSERT_EQ(b.VertexCount(), a.VertexCount());
    EXPECT_EQ(b.Frames[0].back().Z, a.Frames[0].back().Z);
    EXPECT_EQ(b.Faces[1].T2, 1);
  }
  // The frameless piece comes back with one empty frame, as the file cannot tell the two apart.
  EXPECT_EQ(back.Objects[3]->FrameCount(), 1);
  EXPECT_EQ(back.Objects[3]->VertexCount(), 0);
  ASSERT_EQ(back.Monsters.size(), 4u);
  EXPECT_EQ(back.Monsters[3]->Kind, 0);
  EXPECT_EQ(back.Monsters[3]->Position.Z, -9);
  EXPECT_EQ(back.Monsters[3]->Rotation.Y, 135);
  EXPECT_EQ(back.Monsters[3]->Scale.Y, 1.5);
  EXPECT_EQ(back.Plants.size(), 1u);
  EXPECT_EQ(back.Decos.size(), 1u);
  EXPECT_TRUE(back.Gores.empty());
  // Holds in spite of the added empty frame and the random plant phase, since neither shows in the
  // file.
  EXPECT_EQ(SerializeMap(back), written);
}

TEST_F(MapFile, EveryProperPrefixIsRefused) {
  const std::vector<uint8_t> bytes = SmallMap(1, 1);
  // Runs over lengths 0 to 431 and leaves out the full 432 bytes, which would load. Cuts fall
  // inside counts and records as well as between them.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    TMap m;
    FillPrevious(m);
    const std::string err = ParseError(prefix, m);
    EXPECT_TRUE(Contains(err, "data/Maps/E1M1: ") && Contains(err, " at byte ")) << n << ": " << err;
    ExpectPrevious(m);
  }
}

TEST_F(MapFile, DamagedFilesAreRefusedNamingFieldAndOffset) {
  // One plant (276) and one decoration: DecoCount at 352.
  const std::vector<uint8_t> good = SmallMap(1, 1);
  struct Case {
    std::vector<uint8_t> Bytes;
    std::string Expected;
  };
  // Each case changes one integer. A bad count is reported at the count's own offset, a bad index
  // at the index. In the last case two decorations need 2 * 76 = 152 bytes while one record
  // follows.
  std::vector<Case> cases = {
      {WithInt32(good, 0, -1), "ObjectCount -1 is negative at byte 0"},
      {WithInt32(good, 36, -1), "piece 0: VertexCount -1 is negative at byte 36"},
      {WithInt32(good, 112, -2), "piece 0: TexCoordCount -2 is negative at byte 112"},
      {WithInt32(good, 164, -1), "piece 0: FaceCount -1 is negative at byte 164"},
      {WithInt32(good, 192, -1), "MonsterCount -1 is negative at byte 192"},
      {WithInt32(good, 272, -1), "PlantCount -1 is negative at byte 272"},
      {WithInt32(good, 352, INT32_MIN), "DecoCount -2147483648 is negative at byte 352"},
      {WithInt32(good, 168, -1), "piece 0: face 0: vertex index -1 (V0) out of range (piece has 3 vertices) at byte 168"},
      {WithInt32(good, 184, 3), "piece 0: face 0: vertex index 3 (V2) out of range (piece has 3 vertices) at byte 184"},
      {WithInt32(good, 172, -1), "piece 0: face 0: texture coordinate index -1 (T0) out of range (piece has 3 texture coordinates) at byte 172"},
      {WithInt32(good, 180, 3), "piece 0: face 0: texture coordinate index 3 (T1) out of range (piece has 3 texture coordinates) at byte 180"},
      {WithInt32(good, 352, 2), "DecoCount 2 needs 152 bytes but only 76 follow at byte 352"},
  };
  const std::pair<size_t, const char*> counts[] = {
      {0, "ObjectCount"}, {36, "piece 0: VertexCount"}, {112, "piece 0: TexCoordCount"},
      {164, "piece 0: FaceCount"}, {192, "MonsterCount"}, {272, "PlantCount"}, {352, "DecoCount"}};
  // 0x15555556 * 24 is 2^33 + 16, which a 32-bit product would cut to 16 bytes and let through for
  // vertices and faces. The size must be computed wider than that.
  for (const auto& [offset, field] : counts)
    for (int32_t n : {0x15555556, 0x7fffffff})
      cases.push_back({WithInt32(good, offset, n), std::string(field) + " " + std::to_string(n) + " needs "});

  // A fault in a later piece names that piece: piece 1 starts at 192, its
  // face at 428.
  TMap two;
  two.Objects.push_back(std::make_unique<TObjekt>());
  two.Objects.push_back(std::make_unique<TObjekt>());
  two.Objects[0]->Frames = {{{}, {}, {}}};
  two.Objects[0]->TexCoords = {{}, {}, {}};
  two.Objects[0]->Faces = {{0, 0, 1, 1, 2, 2}};
  // Before its face, piece 1 has 32 bytes of leading fields, a count, 8 * 24 = 192 bytes of
  // vertices and two more counts: 192 + 32 + 4 + 192 + 8 = 428.
  two.Objects[1]->Frames = {std::vector<TGLVectord3>(8)};
  // 8 is one past the last vertex. T0 is out of range too, as the piece has no texture
  // coordinates, but the vertex index is the one reported.
  two.Objects[1]->Faces = {{8, 0, 0, 0, 0, 0}};
  cases.push_back({SerializeMap(two), "piece 1: face 0: vertex index 8 (V0) out of range (piece has 8 vertices) at byte 428"});

  for (const Case& c : cases) {
    TMap m;
    FillPrevious(m);
    const std::string err = ParseError(c.Bytes, m);
    EXPECT_TRUE(Contains(err, "data/Maps/E1M1: ") && Contains(err, c.Expected)) << err;
    ExpectPrevious(m);
  }
}

TEST_F(MapFile, MissingFileOrDirectoryIsRefusedWithTheReason) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("E1M1"));
  const std::pair<std::string, int> cases[] = {{dir.File("E1M2"), ENOENT}, {dir.File("E1M1"), EISDIR}};
  for (const auto& [path, err] : cases) {
    TMap m;
    FillPrevious(m);
    try {
      m.LoadFromFile(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const TDataError& e) {
      EXPECT_TRUE(Contains(e.what(), path) && Contains(e.what(), std::strerror(err))) << e.what();
    }
    ExpectPrevious(m);
  }
}
