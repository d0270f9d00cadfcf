// The inspector on whole data directories, loaded as the game loads them: the
// default content is clean, a small complete pack is summarised, and each
// class of bad data exits 1 with the error the game's loading gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "assets/DataPath.h"
#include "assets/Picture.h"
#include "inspect/Inspect.h"
#include "support/InspectRun.h"
#include "support/TempDir.h"
#include "sound/SoundEvents.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Wave.h"
#include "world/Writers.h"

namespace {

// Runs the data inspector on directories made for the purpose and on the built default content.
// TPack writes a complete small pack into a temporary directory; a test then removes, shortens or
// rewrites files in it and inspects the result. InspectDataDir gives the report as a tree to look
// values up in, while Inspect runs the command and gives its exit status and both outputs. Data
// the game can play with brings warnings, and data it cannot load brings status 1 and an error.
TObjekt Triangle(int frames) {
  TObjekt m;
  // Only the height of the first corner changes from frame to frame, by 0.01, while every frame
  // keeps three corners as the model format requires.
  for (int f = 0; f < frames; ++f) m.Frames.push_back({{0, 0.01 * f, 0}, {1, 0, 0}, {0, 1, 0}});
  m.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  // Corner and texture coordinate indices alternate, and both run from 0 to 2 here.
  m.Faces = {{0, 0, 1, 1, 2, 2}};
  return m;
}

// The smallest pack the game starts with: every catalogue model with the
// frames its animation selects, a skin beside each, two world textures, the
// sky, the interface pictures, every sound effect (a short click), and a
// map using every kind.
class TPack {
public:
  // The directories come first because the files are written into them, and the map comes last,
  // once its lists are filled.
  TPack() {
    for (const char* d :
         {"monsters", "guns", "gores", "decos", "Plants", "Textures", "skybox", "interface", "sounds", "Maps"})
      std::filesystem::create_directories(File(std::string("data/") + d));
    // The frame counts must reach the highest frame each animation selects, or the pack would give
    // warnings. For gore_0 that is frame 12, so it needs 13.
    const struct {
      const char* Name;
      int Frames;
    } models[] = {{"monsters/monster_0", 40}, {"monsters/monster_1", 99}, {"monsters/monster_2", 98},
                  {"guns/gun_0", 70},         {"gores/gore_0", 13},       {"gores/gore_1", 17},
                  {"decos/deco_0", 1},        {"decos/deco_1", 1},        {"Plants/plant_0", 300},
                  {"Plants/plant_1", 150}};
    for (const auto& m : models) {
      WriteModelFile(File(std::string("data/") + m.Name), Triangle(m.Frames));
      // A skin has the model's path with .png added.
      Picture(std::string("data/") + m.Name + ".png");
    }
    for (const char* p : {"Textures/t0.png", "Textures/t1.png", "interface/vreskscreen.png", "interface/font.png"})
      Picture(std::string("data/") + p);
    for (int i = 1; i <= 6; ++i) Picture("data/skybox/" + std::to_string(i) + ".png");
    TWave click;
    // Four samples, which the report shows as 4 frames.
    click.Samples = {0, 1000, -1000, 0};
    // The names come from the game's own list, so a new effect needs no change here.
    for (const std::string& name : SoundEffectNames()) WriteWaveFile(File("data/sounds/" + name + ".wav"), click);

    auto floor = std::make_unique<TObjekt>(Triangle(1));
    floor->PieceKind = 3;
    // The higher of the two indices, as the pack has only t0 and t1. The test of a bad texture
    // index goes one past it.
    floor->TextureIndex = 1;
    Map.Objects.push_back(std::move(floor));
    auto add = [](std::vector<std::unique_ptr<TMultiOb>>& list, int32_t kind) {
      list.push_back(std::make_unique<TMultiOb>());
      list.back()->Kind = kind;
      list.back()->Position = {1.0 * kind, 0, 2};
      list.back()->Scale = {1, 1, 1};
    };
    // Entity n of each list has kind n, so each model of the catalogue is used, and tests can
    // count on monster 2 having the highest kind.
    for (int32_t k : {0, 1, 2}) add(Map.Monsters, k);
    for (int32_t k : {0, 1}) add(Map.Plants, k);
    for (int32_t k : {0, 1}) add(Map.Decos, k);
    WriteMap();
  }

  std::string File(const std::string& relative) const { return Dir.File(relative); }
  // Writes the map as it stands now. A change to Map reaches the disk only when this is called
  // again.
  void WriteMap() const { WriteMapFile(File("data/Maps/E1M1"), Map); }
  void Picture(const std::string& relative) const {
    // Two by two pixels of four bytes each make the 16 bytes.
    WritePng(File(relative), 2, 2, std::vector<uint8_t>(16, 255));
  }

  TTempDir Dir;
  TMap Map;
};

// Cuts bytes off the end and writes the file back. The cut may not exceed the file's size, as the
// unsigned subtraction would wrap to a huge length.
void Truncate(const std::string& path, size_t cut) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  bytes.resize(bytes.size() - cut);
  WriteBytes(path, bytes);
}

} // namespace

TEST(InspectData, DefaultContentIsClean) {
  const std::string bin = VRESK_BIN_DIR;
  // The default content is made by a build target of its own, so its absence stops the test with a
  // hint and not with a loading error.
  ASSERT_TRUE(std::filesystem::is_directory(bin + "/data")) << "build the vresk_data target first";
  const TRun run = Inspect({"data", bin});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Status 0 is not enough, because a warning such as a missing sound is not an error.
  EXPECT_NE(run.Out.find("warnings: none\n"), std::string::npos) << run.Out.substr(run.Out.find("warnings:"));
}

TEST(InspectData, SmallPackIsLoadedAndSummarised) {
  TPack pack;
  const TReport r = InspectDataDir(pack.Dir.Path);
  EXPECT_TRUE(Warnings(r).empty()) << Joined(Warnings(r));

  const TReport* models = r.Find("models");
  ASSERT_NE(models, nullptr);
  // Reports list models in catalogue order, so item 1 is plant_1.
  const TReport& plant1 = models->Find("PlantModels")->Items().at(1);
  // The report gives paths relative to the inspected directory, so they do not depend on where the
  // temporary one lies.
  EXPECT_EQ(plant1.Find("file")->StringValue(), "data/Plants/plant_1");
  EXPECT_EQ(plant1.Find("frames")->IntValue(), 150);
  // The skins of the plants are asked for under "plants" and found in "Plants";
  // a case-insensitive disk finds them under the name asked for.
#ifdef _WIN32
  const char* const plantSkin = "data/plants/plant_0.png";
#else
  const char* const plantSkin = "data/Plants/plant_0.png";
#endif
  EXPECT_EQ(r.Find("pictures")->Find("PlantSkins")->Items().at(0).Find("file")->StringValue(), plantSkin);
  EXPECT_EQ(r.Find("pictures")->Find("WorldTextures")->Items().size(), 2u);
  EXPECT_EQ(r.Find("map")->Find("monsters")->Items().size(), 3u);
  EXPECT_EQ(r.Find("impostors")->Find("monsters")->IntValue(), 3);
  // The first sound of the report is the shot.
  const TReport& shot = r.Find("sounds")->Items().at(0);
  EXPECT_EQ(shot.Find("file")->StringValue(), "data/sounds/shot.wav");
  EXPECT_EQ(shot.Find("frames")->IntValue(), 4);
  // One entry for each effect the game knows, so none is dropped from the report.
  EXPECT_EQ(r.Find("sounds")->Items().size(), SoundEffectNames().size());
}

// The game plays without a missing sound: a warning, not an error.
TEST(InspectData, AMissingSoundIsAWarning) {
  TPack pack;
  std::filesystem::remove(pack.File("data/sounds/hurt.wav"));
  const std::vector<std::string> w = Warnings(InspectDataDir(pack.Dir.Path));
  // Stops here on a wrong count, since indexing an empty list below would be undefined.
  ASSERT_EQ(w.size(), 1u) << Joined(w);
  EXPECT_EQ(w[0], "data/sounds/hurt.wav: missing; the game plays without this sound");
}

TEST(InspectData, FramesAreJudgedByTheModelsPlaceInTheCatalogue) {
  TPack pack;
  // Both models are one frame short of what the pack's constructor gives them: 149 for 150 and 12
  // for 13. Twelve frames are numbered 0 to 11, so the selected frame 12 is missing.
  WriteModelFile(pack.File("data/Plants/plant_1"), Triangle(149));
  WriteModelFile(pack.File("data/gores/gore_0"), Triangle(12));
  const std::vector<std::string> w = Warnings(InspectDataDir(pack.Dir.Path));
  ASSERT_EQ(w.size(), 2u) << Joined(w);
  // The gore comes first although its file was written second: the warnings follow the order of
  // the report, not of the changes.
  EXPECT_EQ(w[0], "GoreModels[0] (data/gores/gore_0): 12 frames, but the animation selects frames up to 12; "
                  "those past the last draw as the last one");
  EXPECT_NE(w[1].find("PlantModels[1] (data/Plants/plant_1): 149 frames"), std::string::npos) << w[1];
}

TEST(InspectData, BadDataExitsOneWithTheLoadersError) {
  struct TCase {
    const char* Name;
    // Runs on a pack already written, so a case that changes Map must write it again itself.
    std::function<void(TPack&)> Break;
    // The error the game's own reader gives for the file, or empty when the
    // error comes from the start-up cross-checks.
    std::function<std::string(const TPack&)> ReaderError;
    // Text the error must contain in every case, also where there is no reader's message to
    // compare with.
    const char* Part;
  } cases[] = {
      {"truncated model", [](TPack& p) { Truncate(p.File("data/monsters/monster_1"), 7); },
       [](const TPack& p) { return ErrorOf([&] { TObjekt().LoadFromFile(p.File("data/monsters/monster_1")); }); },
       "monster_1"},
      {"negative count in the map",
       [](TPack& p) { WriteBytes(p.File("data/Maps/E1M1"), WithInt32(SerializeMap(p.Map), 0, -1)); },
       [](const TPack& p) { return ErrorOf([&] { TMap().LoadFromFile(p.File("data/Maps/E1M1")); }); }, "ObjectCount"},
      {"face index out of range",
       [](TPack& p) {
         TObjekt m = Triangle(1);
         // There are three texture coordinates, 0 to 2, so 3 is the first index out of range.
         m.Faces[0].T1 = 3;
         WriteModelFile(p.File("data/decos/deco_1"), m);
       },
       [](const TPack& p) { return ErrorOf([&] { TObjekt().LoadFromFile(p.File("data/decos/deco_1")); }); },
       "out of range"},
      {"frames of different sizes",
       [](TPack& p) { WriteBytes(p.File("data/guns/gun_0"), WithInt32(SerializeModel(Triangle(70)), 80, 4)); },
       [](const TPack& p) { return ErrorOf([&] { TObjekt().LoadFromFile(p.File("data/guns/gun_0")); }); }, "differs"},
      {"damaged picture", [](TPack& p) { Truncate(p.File("data/Textures/t1.png"), 20); },
       [](const TPack& p) { return ErrorOf([&] { ReadPicture(p.File("data/Textures/t1.png")); }); }, "t1.png"},
      {"missing skin", [](TPack& p) { std::filesystem::remove(p.File("data/gores/gore_1.png")); },
       [](const TPack& p) { return ErrorOf([&] { ReadWholeFile(p.File("data/gores/gore_1.png")); }); }, "gore_1.png"},
      {"damaged sound", [](TPack& p) { Truncate(p.File("data/sounds/gore_kill.wav"), 5); },
       [](const TPack& p) { return ErrorOf([&] { LoadWaveFile(p.File("data/sounds/gore_kill.wav")); }); },
       "gore_kill.wav"},
      {"monster kind out of range",
       [](TPack& p) {
         // The catalogue has monster kinds 0 to 2. The map file stays well formed and its reader
         // has nothing to object to, so no reader's error is given.
         p.Map.Monsters[2]->Kind = 3;
         p.WriteMap();
       },
       nullptr, "monster 2 has Kind 3"},
      {"texture index out of range",
       [](TPack& p) {
         // With two world textures the highest index is 1.
         p.Map.Objects[0]->TextureIndex = 2;
         p.WriteMap();
       },
       nullptr, "piece 0 has TextureIndex 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a new pack, so the damage of one does not carry over into the next.
    TPack pack;
    c.Break(pack);
    const TRun run = Inspect({"data", pack.Dir.Path});
    EXPECT_EQ(run.Status, 1);
    // The error must come alone, with no part of a report printed before it.
    EXPECT_EQ(run.Out, "");
    if (c.ReaderError) {
      // The reader is run on the same damaged file, so that even the path in its message agrees;
      // the command adds only the line end.
      EXPECT_EQ(run.Err, c.ReaderError(pack) + "\n");
    }
    EXPECT_NE(run.Err.find(c.Part), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(pack.Dir.Path), std::string::npos) << "the error names the file: " << run.Err;
  }
}
