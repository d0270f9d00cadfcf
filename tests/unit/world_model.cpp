// Model files: layout, replacement on reload, the writer, and refusal of
// damaged files with the file, field and offset named.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "support/TempDir.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"
#include "world/Objekt.h"
#include "world/Writers.h"

namespace {

// 2 frames of 3 vertices, 3 texture coordinates, 1 face: 236 bytes.
// Offsets: frame 0 VertexCount 4, frame 1 VertexCount 80, TexCoordCount 156,
// FaceCount 208, the face 212.
std::vector<uint8_t> TwoFrameModel() {
  // 4 for FrameCount, 2 * (4 + 3 * 24) for the frames, 4 + 3 * 16 for the texture coordinates and
  // 4 + 24 for the face make 236. The model has no vertex count of its own; each frame repeats it.
  TBytes b;
  b.I(2);
  for (int f = 0; f < 2; ++f) {
    b.I(3);
    // Each number tells its frame and vertex: vertex 2 of frame 1 is (12.1, -12, 3e-300). The tiny
    // Z would become 0 if it passed through a float.
    for (int v = 0; v < 3; ++v) b.V3(f * 10 + v + 0.1, -(f * 10 + v), 1e-300 * (v + 1));
  }
  b.I(3).D(0).D(1).D(0.5).D(0.25).D(1).D(-2);
  // The texture indices run against the vertex indices, so swapping the two shows.
  b.I(1).Face(0, 2, 1, 1, 2, 0);
  return b.B;
}

// A model already holding lists, to show that a refused file changes nothing.
TObjekt Previous() {
  TObjekt m;
  m.Frames = {{{1, 2, 3}}};
  m.TexCoords = {{4, 5}};
  m.Faces = {TFace{}};
  return m;
}

void ExpectUnchanged(const TObjekt& m) {
  ASSERT_EQ(m.FrameCount(), 1);
  EXPECT_EQ(m.Frames[0][0].Z, 3);
  EXPECT_EQ(m.TexCoordCount(), 1);
  EXPECT_EQ(m.FaceCount(), 1);
}

// Returns the refusal as text. For an accepted file the result is a string without the path and
// offset the tests search for, so acceptance fails them.
std::string ParseError(const std::vector<uint8_t>& bytes, TObjekt& into) {
  try {
    ParseModel(bytes.data(), bytes.size(), "data/monsters/monster_1", into);
  } catch (const TDataError& e) {
    return e.what();
  }
  return "(no error)";
}

} // namespace

TEST(ModelFile, EmptyModelIsTwelveZeroBytes) {
  // FrameCount, TexCoordCount and FaceCount. Without frames no VertexCount is stored, and
  // VertexCount() must answer 0 instead of looking into frame 0.
  const std::vector<uint8_t> bytes(12, 0);
  // Starts from a filled model to show that an empty file empties the lists.
  TObjekt m = Previous();
  ParseModel(bytes.data(), bytes.size(), "empty", m);
  EXPECT_EQ(m.FrameCount(), 0);
  EXPECT_EQ(m.VertexCount(), 0);
  EXPECT_EQ(m.TexCoordCount(), 0);
  EXPECT_EQ(m.FaceCount(), 0);
  EXPECT_EQ(SerializeModel(TObjekt{}), bytes);
}

TEST(ModelFile, TwoFrameModelLoadsEveryRecordInPlace) {
  const std::vector<uint8_t> bytes = TwoFrameModel();
  ASSERT_EQ(bytes.size(), 236u);
  TObjekt m;
  ParseModel(bytes.data(), bytes.size(), "m", m);
  ASSERT_EQ(m.FrameCount(), 2);
  ASSERT_EQ(m.VertexCount(), 3);
  ASSERT_EQ(m.Frames[1].size(), 3u);
  EXPECT_EQ(m.Frames[1][2].X, 12.1);
  EXPECT_EQ(m.Frames[1][2].Y, -12.0);
  EXPECT_EQ(m.Frames[1][2].Z, 3e-300);
  EXPECT_EQ(m.Frames[0][1].X, 1.1);
  ASSERT_EQ(m.TexCoordCount(), 3);
  EXPECT_EQ(m.TexCoords[1].U, 0.5);
  EXPECT_EQ(m.TexCoords[2].V, -2.0);
  ASSERT_EQ(m.FaceCount(), 1);
  const TFace& f = m.Faces[0];
  EXPECT_EQ((std::vector<int32_t>{f.V0, f.T0, f.V1, f.T1, f.V2, f.T2}), (std::vector<int32_t>{0, 2, 1, 1, 2, 0}));
  // The piece fields belong to the map reader.
  EXPECT_EQ(m.TextureIndex, 0);
  EXPECT_EQ(m.PieceKind, 0);

  // The writer gives back the very same bytes.
  EXPECT_EQ(SerializeModel(m), bytes);
}

TEST(ModelFile, BytesAfterTheLastFaceAreIgnored) {
  std::vector<uint8_t> bytes = TwoFrameModel();
  // The first four bytes would read as a count of -1 and the fifth as a cut-off integer, so a
  // reader that went on past the faces would fail here.
  bytes.insert(bytes.end(), {0xff, 0xff, 0xff, 0xff, 7});
  TObjekt m;
  ParseModel(bytes.data(), bytes.size(), "m", m);
  EXPECT_EQ(m.FaceCount(), 1);
  EXPECT_EQ(m.Faces[0].T0, 2);
}

TEST(ModelFile, SecondLoadReplacesAllListsAndKeepsPieceFields) {
  TTempDir dir;
  WriteBytes(dir.File("a"), TwoFrameModel());
  // This second model has no faces and fewer vertices, so anything kept from the first would show.
  TObjekt small;
  small.Frames = {{{7, 8, 9}}};
  small.TexCoords = {{0.5, 0.5}};
  WriteModelFile(dir.File("b"), small);

  TObjekt m;
  m.TextureIndex = 4;
  m.PieceKind = 3;
  m.Color = {0.5, 0.25, 1};
  m.LoadFromFile(dir.File("a"));
  m.LoadFromFile(dir.File("b"));
  ASSERT_EQ(m.FrameCount(), 1);
  ASSERT_EQ(m.VertexCount(), 1);
  EXPECT_EQ(m.Frames[0][0].Z, 9);
  EXPECT_EQ(m.TexCoordCount(), 1);
  EXPECT_EQ(m.FaceCount(), 0);
  EXPECT_EQ(m.TextureIndex, 4);
  EXPECT_EQ(m.PieceKind, 3);
  EXPECT_EQ(m.Color.Y, 0.25);
}

TEST(ModelFile, WriterAndReaderRoundTripThroughAFile) {
  TObjekt src;
  for (int f = 0; f < 4; ++f) {
    std::vector<TGLVectord3> frame;
    for (int v = 0; v < 5; ++v) frame.push_back({f + v * 0.5, -1.0 / (v + 3), 1e10 * f});
    src.Frames.push_back(frame);
  }
  // -0.0 compares equal to 0, which is why the check below looks at the sign bit.
  src.TexCoords = {{0, 0}, {1, 0}, {0, 1}, {-0.0, 2.5}};
  src.Faces = {{0, 0, 1, 1, 2, 2}, {4, 3, 3, 2, 2, 1}};
  TTempDir dir;
  WriteModelFile(dir.File("model"), src);
  // A frame of 5 vertices takes 4 + 5 * 24 = 124 bytes, so the file has 4 + 4 * 124 + 4 + 64 + 4 +
  // 48 = 620.
  EXPECT_EQ(std::filesystem::file_size(dir.File("model")), 4u + 4 * (4 + 24 * 5) + 4 + 16 * 4 + 4 + 24 * 2);

  TObjekt back;
  back.LoadFromFile(dir.File("model"));
  ASSERT_EQ(back.FrameCount(), 4);
  for (int f = 0; f < 4; ++f)
    for (int v = 0; v < 5; ++v) {
      EXPECT_EQ(back.Frames[f][v].X, src.Frames[f][v].X);
      EXPECT_EQ(back.Frames[f][v].Y, src.Frames[f][v].Y);
      EXPECT_EQ(back.Frames[f][v].Z, src.Frames[f][v].Z);
    }
  EXPECT_TRUE(std::signbit(back.TexCoords[3].U));
  EXPECT_EQ(back.Faces[1].V0, 4);
  EXPECT_EQ(back.Faces[1].T2, 1);
}

TEST(ModelFile, EveryProperPrefixIsRefused) {
  const std::vector<uint8_t> bytes = TwoFrameModel();
  // Lengths 0 to 235; an empty file is refused too, because even FrameCount is missing.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    TObjekt m = Previous();
    const std::string err = ParseError(prefix, m);
    EXPECT_TRUE(Contains(err, "data/monsters/monster_1: ") && Contains(err, " at byte "))
        << n << ": " << err;
    ExpectUnchanged(m);
  }
}

TEST(ModelFile, DamagedFilesAreRefusedNamingFieldAndOffset) {
  const std::vector<uint8_t> good = TwoFrameModel();
  struct Case {
    std::vector<uint8_t> Bytes;
    std::string Expected;
  };
  // Negative counts, frames of unequal size and indices on either side of the range. The face
  // starts at 212 and alternates vertex and texture index every 4 bytes, so T0 is at 216, V1 at
  // 220 and T2 at 232. Unequal frames are refused in both directions, since faces are checked
  // against one vertex count for the whole model.
  std::vector<Case> cases = {
      {WithInt32(good, 0, -1), "FrameCount -1 is negative at byte 0"},
      {WithInt32(good, 4, -3), "frame 0: VertexCount -3 is negative at byte 4"},
      {WithInt32(good, 80, INT32_MIN), "frame 1: VertexCount -2147483648 is negative at byte 80"},
      {WithInt32(good, 156, -1), "TexCoordCount -1 is negative at byte 156"},
      {WithInt32(good, 208, -1), "FaceCount -1 is negative at byte 208"},
      {WithInt32(good, 80, 2), "frame 1: VertexCount 2 differs from frame 0's 3 at byte 80"},
      {WithInt32(good, 80, 4), "frame 1: VertexCount 4 differs from frame 0's 3 at byte 80"},
      {WithInt32(good, 212, -1), "face 0: vertex index -1 (V0) out of range (model has 3 vertices) at byte 212"},
      {WithInt32(good, 220, 3), "face 0: vertex index 3 (V1) out of range (model has 3 vertices) at byte 220"},
      {WithInt32(good, 228, 3), "vertex index 3 (V2) out of range (model has 3 vertices) at byte 228"},
      {WithInt32(good, 216, -1), "texture coordinate index -1 (T0) out of range (model has 3 texture coordinates) at byte 216"},
      {WithInt32(good, 232, 3), "texture coordinate index 3 (T2) out of range (model has 3 texture coordinates) at byte 232"},
      // Faces of a model without frames name vertices that do not exist.
      {TBytes().I(0).I(0).I(1).Face(0, 0, 0, 0, 0, 0).B, "vertex index 0 (V0) out of range (model has 0 vertices) at byte 12"},
  };
  // Counts too large for the bytes that follow, including ones whose byte
  // size overflows 32 bits.
  const std::pair<size_t, const char*> counts[] = {
      {0, "FrameCount"}, {4, "frame 0: VertexCount"}, {80, "frame 1: VertexCount"},
      {156, "TexCoordCount"}, {208, "FaceCount"}};
  // For frame 1 these counts also differ from frame 0's 3, yet "needs" is expected: the size check
  // comes before the comparison. In 32 bits 0x15555556 * 24 would shrink to 16 bytes and seem to
  // fit.
  for (const auto& [offset, field] : counts)
    for (int32_t n : {0x15555556, 0x7fffffff})
      cases.push_back({WithInt32(good, offset, n),
                       std::string(field) + " " + std::to_string(n) + " needs "});
  // One more face than the file holds: 2 * 24 = 48 bytes against the 24 present.
  cases.push_back({WithInt32(good, 208, 2), "FaceCount 2 needs 48 bytes but only 24 follow at byte 208"});

  for (const Case& c : cases) {
    TObjekt m = Previous();
    const std::string err = ParseError(c.Bytes, m);
    EXPECT_TRUE(Contains(err, "data/monsters/monster_1: ") && Contains(err, c.Expected)) << err;
    ExpectUnchanged(m);
  }

  // The same refusal holds for a file that the writer made from bad lists.
  TObjekt uneven;
  // Frame 0 takes 4 + 3 * 24 = 76 bytes from byte 4, which puts the second VertexCount, 2, at 80.
  uneven.Frames = {{{}, {}, {}}, {{}, {}}};
  EXPECT_TRUE(Contains(ParseError(SerializeModel(uneven), uneven), "differs from frame 0's 3 at byte 80"));
}

TEST(ModelFile, MissingFileOrDirectoryIsRefusedWithTheReason) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("monster_0"));
  // The expected reason comes from strerror, so the test does not depend on the system's wording.
  const std::pair<std::string, int> cases[] = {{dir.File("nothing"), ENOENT}, {dir.File("monster_0"), EISDIR}};
  for (const auto& [path, err] : cases) {
    TObjekt m = Previous();
    try {
      m.LoadFromFile(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const TDataError& e) {
      EXPECT_TRUE(Contains(e.what(), path) && Contains(e.what(), std::strerror(err))) << e.what();
    }
    ExpectUnchanged(m);
  }
}
