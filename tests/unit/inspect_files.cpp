// The inspector on single files: a damaged file exits 1 with the reader's own
// error, content the game would show wrongly gives warnings, usage errors
// exit 2, and the JSON form carries what the text form says.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>

#include "assets/Picture.h"
#include "inspect/Inspect.h"
#include "inspect/Report.h"
#include "support/InspectRun.h"
#include "support/TempDir.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Wave.h"
#include "world/Writers.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// frames frames of one triangle, each frame moved up by its number.
TObjekt Triangle(int frames) {
  TObjekt m;
  for (int f = 0; f < frames; ++f) m.Frames.push_back({{0, 1.0 * f, 0}, {1, 1.0 * f, 0}, {0, 1.0 + f, 0}});
  m.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  m.Faces = {{0, 0, 1, 1, 2, 2}};
  return m;
}

// One floor piece (a triangle) and one monster of kind 0.
TMap SmallMap() {
  TMap map;
  auto piece = std::make_unique<TObjekt>(Triangle(1));
  piece->PieceKind = 3;
  piece->Color = {0.5, 0.6, 0.7};
  map.Objects.push_back(std::move(piece));
  map.Monsters.push_back(std::make_unique<TMultiOb>());
  return map;
}

} // namespace

TEST(InspectFiles, DamagedFilesExitOneWithTheReadersError) {
  TTempDir dir;
  const std::vector<uint8_t> model = SerializeModel(Triangle(2));
  TObjekt badFace = Triangle(1);
  badFace.Faces[0].V2 = 3;
  const std::vector<uint8_t> map = SerializeMap(SmallMap());
  TMap badMapFace = SmallMap();
  badMapFace.Objects[0]->Faces[0].T1 = 3;
  WritePng(dir.File("pic.png"), 4, 4, std::vector<uint8_t>(64, 200));
  std::vector<uint8_t> png = ReadWholeFile(dir.File("pic.png"));
  png.resize(png.size() / 2);
  TWave sound;
  sound.Samples = {0, 100, -100, 0};
  const std::vector<uint8_t> wav = SerializeWave(sound);

  // Frame 1's VertexCount follows frame 0's count and three vertices; the
  // map's MonsterCount follows its one 188-byte piece.
  struct TCase {
    const char* Command;
    const char* Name;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"model", "truncated", std::vector<uint8_t>(model.begin(), model.end() - 5)},
      {"model", "negative_count", WithInt32(model, 0, -1)},
      {"model", "index_out_of_range", SerializeModel(badFace)},
      {"model", "frames_differ", WithInt32(model, 80, 2)},
      {"map", "truncated", std::vector<uint8_t>(map.begin(), map.end() - 1)},
      {"map", "negative_count", WithInt32(map, 192, -3)},
      {"map", "index_out_of_range", SerializeMap(badMapFace)},
      {"png", "truncated", png},
      {"png", "empty", {}},
      {"wav", "truncated", std::vector<uint8_t>(wav.begin(), wav.end() - 1)},
      {"wav", "no_riff", std::vector<uint8_t>(wav.begin() + 1, wav.end())},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.File(std::string(c.Command) + "_" + c.Name);
    WriteBytes(path, c.Bytes);
    const std::string expected = ErrorOf([&] {
      if (std::string(c.Command) == "model") TObjekt().LoadFromFile(path);
      else if (std::string(c.Command) == "map") TMap().LoadFromFile(path);
      else if (std::string(c.Command) == "wav")
        LoadWaveFile(path);
      else ReadPicture(path);
    });
    ASSERT_NE(expected, "(no error)") << path;
    const TRun run = Inspect({c.Command, path});
    EXPECT_EQ(run.Status, 1) << path;
    EXPECT_EQ(run.Err, expected + "\n");
    EXPECT_EQ(run.Out, "");
  }

  const TRun missing = Inspect({"model", dir.File("nothing_here")});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err, ErrorOf([&] { TObjekt().LoadFromFile(dir.File("nothing_here")); }) + "\n");
}

TEST(InspectFiles, WarnsAboutContentTheGameWouldShowWrongly) {
  TTempDir dir;
  // A data layout beside the maps: t0.png and t2.png, so the game loads t0
  // only (the count stops at the gap).
  std::filesystem::create_directories(dir.File("data/Maps"));
  std::filesystem::create_directories(dir.File("data/Textures"));
  WritePng(dir.File("data/Textures/t0.png"), 1, 1, {1, 2, 3, 255});
  WritePng(dir.File("data/Textures/t2.png"), 1, 1, {1, 2, 3, 255});

  auto model = [&](const std::string& name, const TObjekt& m, const std::string& as = "") {
    WriteModelFile(dir.File(name), m);
    return InspectModelFile(dir.File(name), as);
  };
  auto map = [&](const std::function<void(TMap&)>& change) {
    TMap m = SmallMap();
    change(m);
    WriteMapFile(dir.File("data/Maps/E1M1"), m);
    return InspectMapFile(dir.File("data/Maps/E1M1"));
  };

  TObjekt nanVertex = Triangle(3);
  nanVertex.Frames[2][1].Y = NaN;
  TObjekt flat = Triangle(2);
  flat.Frames[0][2] = {2, 0, 0};
  flat.Frames[1][2] = {0.5, 1, 0};
  flat.Frames[1][1] = {0, 1, 0};
  // 100 000 faces over three vertices that stay on one point for 1 000
  // frames: one answer for them all.
  TObjekt stack;
  stack.Frames.assign(1000, std::vector<TGLVectord3>(3, TGLVectord3{1, 2, 3}));
  stack.TexCoords = {{0, 0}};
  stack.Faces.assign(100000, TFace{0, 0, 1, 0, 2, 0});
  // Every distinct triangle of 30 vertices, flat in all but the last of
  // 2 000 frames: 8 million face tests, more than the check may spend.
  TObjekt hostile;
  hostile.Frames.assign(2000, std::vector<TGLVectord3>(30, TGLVectord3{0, 0, 0}));
  for (int v = 0; v < 30; ++v) hostile.Frames.back()[v] = {v * 1.0, v * v * 1.0, 0};
  hostile.TexCoords = {{0, 0}};
  for (int32_t a = 0; a < 30; ++a)
    for (int32_t b = a + 1; b < 30; ++b)
      for (int32_t c = b + 1; c < 30; ++c) hostile.Faces.push_back({a, 0, b, 0, c, 0});

  struct TCase {
    const char* Name;
    std::function<TReport()> Inspect;
    std::vector<std::string> Expected; // one warning containing each part
  } cases[] = {
      {"enough frames", [&] { return model("monster_0", Triangle(40)); }, {}},
      {"too few frames by file name", [&] { return model("MONSTER_1", Triangle(98)); },
       {"98 frames, but the animation selects frames up to 98"}},
      {"too few frames by --as", [&] { return model("rifle", Triangle(69), "gun_0"); },
       {"69 frames, but the animation selects frames up to 69"}},
      {"no catalogue name, no frame check", [&] { return model("monster_7", Triangle(1)); }, {}},
      {"non-finite vertex", [&] { return model("blob", nanVertex); }, {"1 vertex position is not finite (first: vertex 1 of frame 2)"}},
      {"flat in every frame", [&] { return model("flat", flat); }, {"1 face has zero area in every frame (first: face 0)"}},
      {"many faces on one flat triangle", [&] { return model("stack", stack); },
       {"100000 faces have zero area in every frame (first: face 0)"}},
      {"too many distinct faces times frames", [&] { return model("hostile", hostile); },
       {"zero-area check stopped after 2024000 face tests, at face 1012 of 4060"}},
      {"clean map", [&] { return map([](TMap&) {}); }, {}},
      {"texture past the gap", [&] { return map([](TMap& m) { m.Objects[0]->TextureIndex = 2; }); },
       {"piece 0: TextureIndex 2 has no picture (the one world texture is t0.png)"}},
      {"monster kind without model", [&] { return map([](TMap& m) { m.Monsters[0]->Kind = 3; }); },
       {"monster 0: kind 3 has no model"}},
      {"non-finite entity", [&] {
         return map([](TMap& m) {
           m.Plants.push_back(std::make_unique<TMultiOb>());
           m.Plants[0]->Scale.Z = NaN;
         });
       },
       {"plant 0: position, rotation or scale not finite"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::string> warnings = Warnings(c.Inspect());
    ASSERT_EQ(warnings.size(), c.Expected.size()) << Joined(warnings);
    for (size_t i = 0; i < warnings.size(); ++i)
      EXPECT_NE(warnings[i].find(c.Expected[i]), std::string::npos) << warnings[i];
  }
}

// A map of very many entities: the first 1 000 of a list are listed, the rest
// counted, and all of them checked.
TEST(InspectFiles, LongListsAreCutAfterAThousandEntries) {
  TTempDir dir;
  TMap m = SmallMap();
  for (int i = 0; i < 1500; ++i) {
    auto e = std::make_unique<TMultiOb>();
    e->Kind = i == 1400 ? 9 : 1;
    m.Plants.push_back(std::move(e));
  }
  WriteMapFile(dir.File("E1M1"), m);
  const TRun json = Inspect({"--json", "map", dir.File("E1M1")});
  ASSERT_EQ(json.Status, 0) << json.Err;
  EXPECT_NE(json.Out.find("\"plants_not_listed\": 500"), std::string::npos) << json.Out.substr(json.Out.size() - 400);
  EXPECT_EQ(json.Out.find("\"monsters_not_listed\""), std::string::npos);
  EXPECT_NE(json.Out.find("plant 1400: kind 9 has no model"), std::string::npos);
  size_t listed = 0;
  for (size_t at = json.Out.find("\"scale\""); at != std::string::npos; at = json.Out.find("\"scale\"", at + 1)) ++listed;
  EXPECT_EQ(listed, 1000u + 1u) << "the monster and the first 1000 plants";
}

TEST(InspectFiles, SummarySaysWhatTheFileHolds) {
  TTempDir dir;
  TMap m = SmallMap();
  m.Monsters[0]->Kind = 2;
  m.Monsters[0]->Position = {NaN, 0, -1.5};
  WriteMapFile(dir.File("E1M1"), m);
  std::vector<uint8_t> rgba(2 * 3 * 4, 255);
  rgba[3] = 0;
  rgba[7] = 128;
  WritePng(dir.File("pic.png"), 2, 3, rgba);

  const TRun text = Inspect({"map", dir.File("E1M1")});
  ASSERT_EQ(text.Status, 0) << text.Err;
  EXPECT_NE(text.Out.find("pieces (1):\n  [0] kind 3, use floor, colour (0.5, 0.6, 0.7), texture 0, vertices 3, faces 1"),
            std::string::npos)
      << text.Out;
  EXPECT_NE(text.Out.find("monsters (1):\n  [0] kind 2, position (nan, 0, -1.5)"), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("  - monster 0: position, rotation or scale not finite"), std::string::npos);

  // JSON has no NaN: it becomes the string "nan", as in every tool's JSON,
  // and the same warning is there.
  const TRun json = Inspect({"--json", "map", dir.File("E1M1")});
  ASSERT_EQ(json.Status, 0);
  EXPECT_NE(json.Out.find("\"position\": [\"nan\", 0, -1.5]"), std::string::npos) << json.Out;
  EXPECT_NE(json.Out.find("\"monster 0: position, rotation or scale not finite\""), std::string::npos);

  const TRun png = Inspect({"png", dir.File("pic.png"), "--json"});
  ASSERT_EQ(png.Status, 0) << png.Err;
  for (const char* part : {"\"width\": 2", "\"height\": 3", "\"transparency\": true", "\"transparent_pixels\": 1",
                           "\"translucent_pixels\": 1"})
    EXPECT_NE(png.Out.find(part), std::string::npos) << png.Out;

  // A stereo sound of 3 frames at 11025 Hz reaching full scale.
  TWave sound;
  sound.SampleRate = 11025;
  sound.Channels = 2;
  sound.Samples = {0, 0, -32768, 16384, 0, 0};
  WriteWaveFile(dir.File("loud.wav"), sound);
  const TRun wav = Inspect({"wav", dir.File("loud.wav")});
  ASSERT_EQ(wav.Status, 0) << wav.Err;
  for (const char* part : {"sample rate: 11025\n", "channels: 2\n", "frames: 3\n", "peak: 1\n",
                           "loud.wav: reaches full scale; it may have been clipped"})
    EXPECT_NE(wav.Out.find(part), std::string::npos) << wav.Out;
}

// Bytes that came from outside (a file name, a field) reach neither the
// terminal nor a JSON reader raw: controls are escaped, bytes that are not
// UTF-8 become the text \xNN as in the messages, well-formed UTF-8 stays.
TEST(InspectFiles, JsonAndTextCarryNoControlBytesOrBrokenUtf8) {
  struct {
    std::string Given, Json, Text;
  } cases[] = {
      {"plain", "\"plain\"", "plain"},
      {"a\x1b[2J\a", "\"a\\u001b[2J\\u0007\"", "a\\x1b[2J\\x07"},
      {"\xff\xfe", "\"\\\\xff\\\\xfe\"", "\\xff\\xfe"},
      {"j\xC3\xB6rg \xE6\x97\xA5", "\"j\xC3\xB6rg \xE6\x97\xA5\"", "j\xC3\xB6rg \xE6\x97\xA5"},
      {"cut \xC3", "\"cut \\\\xc3\"", "cut \\xc3"},
      {"overlong \xC0\xAF, surrogate \xED\xA0\x80", "\"overlong \\\\xc0\\\\xaf, surrogate \\\\xed\\\\xa0\\\\x80\"",
       "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
      {"c1 \xC2\x85 del \x7f", "\"c1 \\u0085 del \\u007f\"", "c1 \\xc2\\x85 del \\x7f"},
      {"quote \" back \\", "\"quote \\\" back \\\\\"", "quote \" back \\"},
  };
  for (const auto& c : cases) {
    const TReport r = TReport::Object().Add("name", TReport::Str(c.Given));
    EXPECT_EQ(r.Json(), "{\n  \"name\": " + c.Json + "\n}\n") << c.Given;
    EXPECT_EQ(r.Text(), "name: " + c.Text + "\n") << c.Given;
  }

#ifndef _WIN32
  // The same through the tool: a map in a folder whose name holds such bytes.
  TTempDir dir;
  const std::string folder = dir.File("m\x1b]0;x\x07\xff");
  std::filesystem::create_directories(folder);
  WriteMapFile(folder + "/E1M1", SmallMap());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--json", "map", folder + "/E1M1"},
                                               {"map", folder + "/E1M1"}, {"map", folder + "/none"}}) {
    const TRun run = Inspect(args);
    const std::string all = run.Out + run.Err;
    EXPECT_NE(all.find("]0;x"), std::string::npos) << all;
    for (const char c : all)
      EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f))
          << ::testing::PrintToString(args) << ": " << all;
  }
#endif
}

TEST(InspectFiles, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob", "x"},
      {"model"},
      {"model", "a", "b"},
      {"--verbose", "model", "x"},
      {"map", "x", "--as", "monster_0"},
      {"model", "x", "--as", "dragon_0"},
      {"model", "x", "--as"},
  };
  for (const auto& args : cases) {
    const TRun run = Inspect(args);
    EXPECT_EQ(run.Status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.Err.find("usage: vresk-inspect"), std::string::npos);
  }
}
