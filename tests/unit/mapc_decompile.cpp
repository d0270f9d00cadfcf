// The map decompiler: maps written back as text compile to the same bytes,
// awkward numbers included, and what the language cannot write is refused with
// the piece or entity named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include "mapc/Decompile.h"
#include "mapc/MapCompiler.h"
#include "support/TempDir.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Writers.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// The build passes VRESK_BIN_DIR in; the vresk-mapc tool and data/Maps/E1M1 must lie below it
// before these tests run.
const std::string BinDir = VRESK_BIN_DIR;

// Decompiles, compiles the text again and expects the bytes the map started as.
void ExpectRoundTrip(const TMap& map) {
  // Bytes are compared rather than doubles: == takes -0.0 for 0.0, so a sign lost on the way
  // through the text would slip past a comparison of values.
  const std::vector<uint8_t> want = SerializeMap(map);
  const std::string text = DecompileMap(map);
  EXPECT_EQ(SerializeMap(CompileMapText(text, "decompiled.vmap")), want) << text;
}

// Builds a white piece with one frame. Nothing is checked here, so a test may pass empty lists. An
// empty vertex list still gives one frame, with no vertices in it, which is not the same map as a
// bare TObjekt without a frame.
std::unique_ptr<TObjekt> Piece(std::vector<TGLVectord3> vertices, std::vector<TGLVectord2> texCoords,
                               std::vector<TFace> faces) {
  auto p = std::make_unique<TObjekt>();
  p->Frames = {std::move(vertices)};
  p->TexCoords = std::move(texCoords);
  p->Faces = std::move(faces);
  p->Color = {1, 1, 1};
  return p;
}

// The list the result is pushed onto makes it a monster, a plant or a decoration. Kind is stored
// unchecked, so tests can ask for one that has no model.
std::unique_ptr<TMultiOb> Entity(int32_t kind, TGLVectord3 position, TGLVectord3 rotation, TGLVectord3 scale) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  e->Position = position;
  e->Rotation = rotation;
  e->Scale = scale;
  return e;
}

// Returns the status of std::system as it is: on POSIX a wait status with the exit code in the
// high byte, not the exit code itself. The command goes through the shell, so redirections such as
// 2> work.
int Shell(const std::string& command) { return std::system(command.c_str()); }

} // namespace

TEST(MapDecompile, DefaultLevelCompilesBackByteIdentically) {
  const std::string path = BinDir + "/data/Maps/E1M1";
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  TMap map;
  ParseMap(bytes.data(), bytes.size(), path, map);
  // An empty map would compile back to itself too and prove nothing.
  ASSERT_GT(map.ObjectCount(), 0);
  EXPECT_EQ(SerializeMap(CompileMapText(DecompileMap(map), "E1M1.vmap")), bytes);
}

TEST(MapDecompile, EveryPrimitiveAndEntityCompilesBack) {
  const TMap map = CompileMapText(R"(define stone 0.6 0.55 0.5
set tex 2 kind 3 color stone scale 3
floor -10 -10 10 10 0
box 1 0 1  2 3 2  kind 2 skip +y
block -4 0 -4  -2 0.45 -2  sidetex 5 sidecolor 0.3 0.3 0.3
wall -1 -5 1 -5  0 2.5 kind 2
quad 0 1 0  1 1 0  1 1 1  0 1 1  uv 0 0 0.5 0 0.5 0.5 0 0.5
tri 0 2 0  1 2 0  0 2 1
set offset 0.1 0 -0.7
ramp 3 0 3  5 1 7  up -z skip +x
steps -6 0 3  -4 1.2 7  up +x count 6
mesh tex 9 kind 2 color 1 0 0.25
v -1.5 7.8 -30
v 1.5 7.8 -30
v 1.5 7.8 -16
t 0 0
t 1 0
t 1 1
f 0 0 1 1 2 2
end
monster 0 1 0 -3
monster 2 -2 0 4 rot 90
plant 1 0.5 0 0.5 rot 10 20 30 scale 1.5
deco 0 3 0 -3 scale 0.5 2 0.5
deco 1 -3 0 3 rot 0 45 0 scale 2
)",
                                  "all.vmap");
  // The monster lines follow the mesh block, so this count also shows that the compiler left the
  // mesh at its end line and read on.
  ASSERT_EQ(map.Monsters.size(), 2u);
  ExpectRoundTrip(map);
}

TEST(MapDecompile, AwkwardValuesRoundTripExactly) {
  const double values[] = {
      0.1,
      1.0 / 3,
      -0.0,
      0.0,
      std::numeric_limits<double>::denorm_min(),
      -1e-310, // subnormal, not a power of two
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::lowest(),
      9007199254740993.0, // 2^53 + 1, not representable: the neighbour must survive
      123456.789e-5,
      -2.5,
  };
  for (double v : values) {
    // %a prints a double exactly, so the trace of a failing case tells -0.0 from 0.0 and one
    // subnormal from another.
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", v);
    SCOPED_TRACE(hex);
    TMap map;
    // One vertex and one texture coordinate are enough to carry the value; the face names index 0
    // for all its corners, which keeps it in range.
    map.Objects.push_back(Piece({{v, -v, v}}, {{v, -v}}, {{0, 0, 0, 0, 0, 0}}));
    // A colour takes 0..1 only.
    if (std::fabs(v) <= 1) map.Objects[0]->Color = {std::fabs(v), 1 - std::fabs(v), 1};
    // The language has short forms, such as scale 1.5 beside scale 0.5 2 0.5. Equal components
    // here and below, and unequal ones as in {1, v, 1}, send the value through both shapes.
    map.Monsters.push_back(Entity(1, {v, v, -v}, {0, v, 0}, {v, v, v}));
    map.Plants.push_back(Entity(0, {-v, 0, v}, {v, 0, 0}, {1, v, 1}));
    // For v = 0.0 this rotation compares equal to no rotation at all, yet its X is -0.0: text that
    // left the rotation out on that ground would lose the sign and change the bytes.
    map.Decos.push_back(Entity(1, {0, 0, 0}, {-0.0, v, 0}, {v, -v, v}));
    ExpectRoundTrip(map);
  }
}

TEST(MapDecompile, OddPiecesRoundTrip) {
  TMap map;
  map.Objects.push_back(Piece({}, {}, {}));                                  // nothing at all
  map.Objects.push_back(Piece({{0, 0, 0}, {1, 0, 0}}, {{0, 0}}, {}));        // lists but no faces
  map.Objects.push_back(Piece({{0, 0, 0}, {1, 0, 0}}, {{0, 0}, {1, 1}},      // repeated and
                              {{1, 1, 1, 1, 1, 1}, {0, 1, 0, 0, 1, 0}}));    // reused indices
  map.Objects.push_back(std::make_unique<TObjekt>());                        // no frame, colour 0
  // Objects[2] is the piece with faces. The largest int32 is the upper end for TextureIndex, whose
  // negative values are refused; PieceKind takes negative values, so it is tried at the lower end.
  map.Objects[2]->TextureIndex = std::numeric_limits<int32_t>::max();
  map.Objects[2]->PieceKind = std::numeric_limits<int32_t>::min();
  map.Objects[1]->PieceKind = -7;
  // -0.0 is not less than 0, so it passes the 0..1 check on colours, and its sign has to survive
  // in the text.
  map.Objects[1]->Color = {-0.0, 0, 1};
  ExpectRoundTrip(map);
}

TEST(MapDecompile, WhatTheLanguageCannotWriteIsRefusedByName) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    // The start of the expected message: the piece or entity with its index, then the field.
    const char* Says;
    // Makes one thing wrong in a map that is otherwise valid, so the message can come from nothing
    // else.
    std::function<void(TMap&)> Spoil;
  } cases[] = {
      {"piece 1: vertex 2 Y is NaN", [&](TMap& m) { m.Objects[1]->Frames[0][2].Y = nan; }},
      {"piece 0: texcoord 0 U is infinite", [&](TMap& m) { m.Objects[0]->TexCoords[0].U = -inf; }},
      {"piece 1: Color green 1.5 lies outside 0..1", [](TMap& m) { m.Objects[1]->Color.Y = 1.5; }},
      {"piece 0: Color red -0.25 lies outside", [](TMap& m) { m.Objects[0]->Color.X = -0.25; }},
      {"piece 1: Color blue is NaN", [&](TMap& m) { m.Objects[1]->Color.Z = nan; }},
      {"piece 0: TextureIndex -1 is negative", [](TMap& m) { m.Objects[0]->TextureIndex = -1; }},
      {"piece 1: face 0: vertex index 3 out of range", [](TMap& m) { m.Objects[1]->Faces[0].V2 = 3; }},
      {"piece 0: face 0: texcoord index -1 out of range", [](TMap& m) { m.Objects[0]->Faces[0].T1 = -1; }},
      {"monster 1: Kind 3 has no model", [](TMap& m) { m.Monsters[1]->Kind = 3; }},
      {"plant 0: Kind -1 has no model", [](TMap& m) { m.Plants[0]->Kind = -1; }},
      {"decoration 0: Kind 2 has no model", [](TMap& m) { m.Decos[0]->Kind = 2; }},
      {"monster 0: Rotation Z is infinite", [&](TMap& m) { m.Monsters[0]->Rotation.Z = inf; }},
      {"plant 0: Scale X is NaN", [&](TMap& m) { m.Plants[0]->Scale = {nan, nan, nan}; }},
      {"decoration 0: Position X is NaN", [&](TMap& m) { m.Decos[0]->Position.X = nan; }},
  };
  // The map is built anew for each case, since Spoil changes it. Two pieces and two monsters let a
  // case spoil the second one, which shows that the message carries the true index and not a
  // constant 0.
  for (const auto& c : cases) {
    TMap map;
    for (int i = 0; i < 2; ++i)
      map.Objects.push_back(Piece({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}}, {{0, 0, 1, 1, 2, 0}}));
    for (int i = 0; i < 2; ++i) map.Monsters.push_back(Entity(0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}));
    map.Plants.push_back(Entity(1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}));
    map.Decos.push_back(Entity(1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}));
    c.Spoil(map);
    try {
      DecompileMap(map);
      ADD_FAILURE() << "decompiled: " << c.Says;
    } catch (const TDataError& e) {
      // rfind with position 0 tests for a prefix: the message must start with the piece or entity.
      // The tool puts the file name in front, as the next test checks.
      EXPECT_EQ(std::string(e.what()).rfind(c.Says, 0), 0u) << e.what();
    }
  }
}

TEST(MapDecompile, ToolWritesTextThatCompilesBackAndNamesTheFileItRefuses) {
  TTempDir dir;
  const std::string tool = BinDir + "/vresk-mapc";
  const std::string level = BinDir + "/data/Maps/E1M1";
  ASSERT_EQ(Shell(tool + " --decompile " + level + " -o " + dir.File("e1m1.vmap")), 0);
  ASSERT_EQ(Shell(tool + " " + dir.File("e1m1.vmap") + " -o " + dir.File("e1m1")), 0);
  EXPECT_EQ(ReadWholeFile(dir.File("e1m1")), ReadWholeFile(level));

  TMap bad;
  bad.Monsters.push_back(Entity(7, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  WriteMapFile(dir.File("bad"), bad);
  const std::string out = dir.File("bad.vmap");
  const std::string err = dir.File("err.txt");
  // Shell returns a status and no output, so the message goes to a file to be read back.
  EXPECT_NE(Shell(tool + " --decompile " + dir.File("bad") + " -o " + out + " 2>" + err), 0);
  const std::vector<uint8_t> said = ReadWholeFile(err);
  EXPECT_NE(std::string(said.begin(), said.end()).find(dir.File("bad") + ": monster 0: Kind 7"), std::string::npos)
      << std::string(said.begin(), said.end());
  // Opening for reading does not create a file, so a null result shows that the refused run left
  // no output.
  FILE* f = std::fopen(out.c_str(), "rb");
  EXPECT_EQ(f, nullptr) << "a refused map left a text behind";
  if (f) std::fclose(f);
}

#ifndef _WIN32
// FIFOs and devices are POSIX's.
// Both outputs of the tool: a FIFO or a device is refused at once (a FIFO
// without a reader used to hold the tool for ever), a file of another kind
// keeps its bytes, a file of the kind is replaced.
TEST(MapTool, OutputsAreNewFilesOrFilesOfTheirKind) {
  TTempDir dir;
  // timeout ends a tool that hangs on a FIFO after 20 seconds with an exit code other than 1, so
  // the case fails instead of blocking the run.
  const std::string tool = "timeout 20 " + BinDir + "/vresk-mapc";
  const std::string source = dir.File("level.vmap"), map = dir.File("level"), fifo = dir.File("pipe");
  const std::string picture = dir.File("shot.png"), err = dir.File("err.txt");
  // The bytes spell one line of map source, box 0 0 0 1 1 1.
  WriteBytes(source, {'b', 'o', 'x', ' ', '0', ' ', '0', ' ', '0', ' ', '1', ' ', '1', ' ', '1', '\n'});
  WriteBytes(picture, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(Shell(tool + " " + source + " -o " + map), 0);
  // Kept so that the refused runs, several of which name these files as output, can be shown to
  // have left them alone.
  const std::vector<uint8_t> mapBytes = ReadWholeFile(map), sourceBytes = ReadWholeFile(source);

  const struct {
    std::string Arguments, Says;
  } refused[] = {
      {source + " -o " + fifo, fifo + ": not written: it is a FIFO (named pipe), not a regular file"},
      {"--decompile " + map + " -o " + fifo, fifo + ": not written: it is a FIFO (named pipe)"},
      {source + " -o /dev/null", "/dev/null: not written: it is a character device"},
      {source + " -o " + dir.Path, dir.Path + ": not written: it is a directory"},
      {source + " -o " + picture, picture + ": not overwritten: the existing file is not a map file"},
      {source + " -o " + source, source + ": not overwritten: the existing file is not a map file"},
      {"--decompile " + map + " -o " + map, map + ": not overwritten: the existing file is not a map source text"},
  };
  for (const auto& c : refused) {
    // 1 << 8, that is 256, is the wait status of exit code 1. Death by a signal or the exit code
    // of timeout gives another number.
    EXPECT_EQ(Shell(tool + " " + c.Arguments + " 2>" + err), 1 << 8) << c.Arguments;
    const std::vector<uint8_t> said = ReadWholeFile(err);
    EXPECT_NE(std::string(said.begin(), said.end()).find(c.Says), std::string::npos)
        << std::string(said.begin(), said.end());
  }
  EXPECT_EQ(ReadWholeFile(map), mapBytes);
  EXPECT_EQ(ReadWholeFile(source), sourceBytes);
  EXPECT_EQ(ReadWholeFile(picture).size(), 8u);

  // Replacing its own kind: the text and the map come back the same.
  ASSERT_EQ(Shell(tool + " --decompile " + map + " -o " + source), 0);
  // Both targets exist by now: the text was rewritten from the map, and the map is rewritten from
  // that text, so equal bytes prove both replacements.
  ASSERT_EQ(Shell(tool + " " + source + " -o " + map), 0);
  EXPECT_EQ(ReadWholeFile(map), mapBytes);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path)) ++entries;
  // The five are level.vmap, level, pipe, shot.png and err.txt.
  EXPECT_EQ(entries, 5u) << "a temporary left behind";
}
#endif
