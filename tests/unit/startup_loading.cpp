// The headless start-up over small data sets on disk: catalogue lengths, the
// world-texture count, the state StartMap leaves, and the errors that stop
// InitGame before the frame loop is installed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>

#include "assets/DataPath.h"
#include "assets/Picture.h"
#include "support/StartupData.h"
#include "support/TempDir.h"
#include "world/DataError.h"

using namespace startup_data;
namespace fs = std::filesystem;

namespace {

size_t Length(const TModelList& list) { return list.size(); }

// An empty list passes too, so the test that uses this checks each list's size separately first.
bool AllZero(const std::vector<TTextureName>& names) {
  for (TTextureName n : names)
    if (n != 0) return false;
  return true;
}

} // namespace

// One full start-up over a valid data set. The expected counts are those of the files WriteDataSet
// lays out for SmallMap, so a change to either helper has to be carried into the numbers here.
TEST(Startup, HeadlessInitGameFillsTheCatalogueAndStartsTheMap) {
  // Declared before THeadless and so destroyed after it: the files outlive the headless platform
  // that was started on them.
  TTempDir dir;
  WriteDataSet(dir.Path, SmallMap());
  THeadless headless(dir.Path);
  // An uneven pair of sizes, so that width and height cannot be swapped unnoticed. The cursor is
  // expected at half of each: 1600 / 2 = 800 and 900 / 2 = 450.
  headless.Platform.Screen = {1600, 900};
  headless.Platform.CounterValue = 123456789;
  // Read before InitGame, since it is the base to which the title's 3000 ticks are added.
  const uint32_t tick = headless.Platform.Tick;

  InitGame();

  EXPECT_EQ(AppDir, dir.Path + "/");
  EXPECT_EQ(Length(MonsterModels), 3u);
  EXPECT_EQ(Length(GunModels), 1u);
  EXPECT_EQ(Length(GoreModels), 2u);
  EXPECT_EQ(Length(DecoModels), 2u);
  EXPECT_EQ(Length(PlantModels), 2u);
  for (const TModelCatalogueEntry& entry : ModelCatalogue())
    for (const auto& model : *entry.List) EXPECT_EQ(model->FrameCount(), 1) << entry.ListName;

  // Two textures make 0 and 1 the valid indices, which is why the fault table further down uses
  // TextureIndex 2 as the first one past the end.
  EXPECT_EQ(WorldTextures.size(), 2u);
  EXPECT_EQ(SkyboxTextures.size(), 6u);
  EXPECT_EQ(MonsterSkins.size(), 3u);
  EXPECT_EQ(GunSkins.size(), 1u);
  EXPECT_EQ(GoreSkins.size(), 2u);
  EXPECT_EQ(DecoSkins.size(), 2u);
  EXPECT_EQ(PlantSkins.size(), 2u);
  EXPECT_EQ(InterfaceTextures.size(), 2u);
  EXPECT_EQ(MonsterImpostors.size(), 2u); // one per monster of the map
  EXPECT_EQ(GunImpostor.size(), 1u);
  // This number follows neither the two gore models nor the monsters on the map: a map with no
  // monsters gets 30 as well.
  EXPECT_EQ(GoreImpostors.size(), 30u);
  for (auto* list : {&WorldTextures, &SkyboxTextures, &MonsterSkins, &InterfaceTextures,
                     &MonsterImpostors, &GunImpostor, &GoreImpostors})
    EXPECT_TRUE(AllZero(*list)); // no GL without graphics
  EXPECT_EQ(MonsterImpostorSize, 128);
  EXPECT_EQ(GunImpostorSize, 128);
  EXPECT_EQ(GoreImpostorSize, 32);

  ASSERT_TRUE(GameMap);
  EXPECT_EQ(GameMap->ObjectCount(), 2);
  EXPECT_EQ(GameMap->Monsters.size(), 2u);
  EXPECT_EQ(PlayerHealth, 100);
  // The sum is made in uint32_t, where overflow is well defined, and only then turned into the
  // signed type it is compared in.
  EXPECT_EQ(TitleUntil, static_cast<int32_t>(tick + 3000));
  EXPECT_EQ(StartCounter, 123456789);
  EXPECT_EQ(CounterFrequency, headless.Platform.Frequency);
  EXPECT_FALSE(headless.Platform.CursorVisible);
  EXPECT_EQ(headless.Platform.Cursor.X, 800);
  EXPECT_EQ(headless.Platform.Cursor.Y, 450);
  EXPECT_EQ(ViewWidth, 1600); // the window was fitted to the screen first
  EXPECT_EQ(ViewHeight, 900);
  // A filled OnIdle shows that start-up got as far as installing the frame loop; the fault cases
  // below check that it stays empty.
  EXPECT_TRUE(static_cast<bool>(Application.OnIdle));
}

TEST(Startup, TitleTimeWrapsWithTheTick) {
  TTempDir dir;
  WriteDataSet(dir.Path, SmallMap());
  THeadless headless(dir.Path);
  // A tick with the top bit set, 4096 short of the 32-bit wrap. The title ends at 0xFFFFF000 +
  // 3000 = 0xFFFFFBB8, which is -1096 as a signed number, so a plain signed comparison with a
  // small tick would mislead. TickDiff gets both times as uint32_t and must still find 3000
  // between them.
  headless.Platform.Tick = 0xFFFFF000u;
  InitGame();
  EXPECT_EQ(TickDiff(static_cast<uint32_t>(TitleUntil), 0xFFFFF000u), 3000);
}

TEST(Startup, MapWithoutMonstersHasNoMonsterImpostors) {
  TTempDir dir;
  TMap map = SmallMap();
  // The monsters go before the data set is written, because InitGame sees only the map file on
  // disk and not this object.
  map.Monsters.clear();
  WriteDataSet(dir.Path, map);
  THeadless headless(dir.Path);
  InitGame();
  EXPECT_TRUE(MonsterImpostors.empty());
  EXPECT_EQ(GoreImpostors.size(), 30u);
}

// Texture numbers are tried from t0 upwards and the count ends at the first that is no file. With
// t0 to t4 and t6 present the result is 5, and t6 is not loaded. A folder named t3.png ends the
// count at 3 even though t4.png exists.
TEST(Startup, WorldTexturesCountUpToTheFirstMissingFile) {
  struct TCase {
    const char* Name;
    std::vector<int> Files;
    std::vector<int> Directories; // named t<i>.png
    size_t Expected;
  };
  const TCase cases[] = {
      {"none", {}, {}, 0},
      {"no t0", {1, 2}, {}, 0},
      {"gap after t4", {0, 1, 2, 3, 4, 6}, {}, 5},
      {"folder t3.png", {0, 1, 2, 4}, {3}, 3},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    TMap map = SmallMap();
    // A piece whose TextureIndex is past the last texture stops InitGame. The monsters must go
    // along with the pieces, since a monster that stands on a piece the map lacks is an error too.
    map.Objects.clear(); // no piece asks for a texture
    map.Monsters.clear();
    // The 0 keeps WriteDataSet from adding world textures of its own, so the folder holds just
    // what the case lists.
    WriteDataSet(dir.Path, map, 0);
    for (int i : c.Files) WritePicture(dir.Path + "/data/Textures/t" + std::to_string(i) + ".png");
    for (int i : c.Directories)
      fs::create_directories(dir.Path + "/data/Textures/t" + std::to_string(i) + ".png");
    THeadless headless(dir.Path);
    InitGame();
    EXPECT_EQ(WorldTextures.size(), c.Expected) << c.Name;
  }
}

// A link that cannot be followed where a world texture lies is an entry all
// the same: start-up stops on it with its name and the reason, rather than
// ending the count there and blaming the piece that asks for the texture.
TEST(Startup, AWorldTextureLinkThatCannotBeFollowedIsNamed) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test here, so nothing below it runs on Windows, though it must
  // still compile there.
  GTEST_SKIP() << "symbolic links need a privilege on Windows, and MinGW's library makes none";
#endif
  // Each pair is the link's target and the system's text for the failure, ELOOP for the first and
  // ENOENT for the second.
  const std::pair<const char*, const char*> cases[] = {
      {"t3.png", "Too many levels of symbolic links"}, // a link to itself
      {"nowhere.png", "No such file or directory"},
  };
  for (const auto& [target, reason] : cases) {
    TTempDir dir;
    TMap map = SmallMap();
    // The data set has t0 to t2, so index 3 is valid only if the link counts as an entry. Were the
    // count to end at the link, the error would name the map and piece 0 instead of the link.
    map.Objects[0]->TextureIndex = 3;
    WriteDataSet(dir.Path, map, 3);
    const std::string link = dir.Path + "/data/Textures/t3.png";
    // A relative target is resolved from the link's own folder, so "t3.png" leads back to the link
    // itself. The target need not exist when the link is made.
    fs::create_symlink(target, link);
    THeadless headless(dir.Path);
    try {
      InitGame();
      ADD_FAILURE() << target << ": no error";
    } catch (const TDataError& e) {
      EXPECT_EQ(std::string(e.what()), link + ": cannot open: " + reason);
    }
  }
}

TEST(Startup, TheWindowTakesTheIconFromThePackWhenItHasOne) {
  TTempDir dir;
  WriteDataSet(dir.Path, SmallMap());
  {
    // The inner block destroys this THeadless before the second start, so the two runs over the
    // same directory do not overlap.
    THeadless headless(dir.Path);
    InitGame();
    EXPECT_EQ(headless.Platform.IconWidth, 0) << "a pack without an icon starts without one";
    EXPECT_TRUE(static_cast<bool>(Application.OnIdle));
  }
  // Two columns, three rows: the window gets them top row first.
  const std::vector<uint8_t> top = {255, 0, 0, 255, 0, 255, 0, 255}, rest(16, 7);
  // Two pixels of four bytes make the 8 bytes of the top row, and the 16 sevens fill the other two
  // rows: 2 * 3 * 4 = 24 bytes. The top row differs from the rest, so a picture handed over bottom
  // row first would not compare equal.
  std::vector<uint8_t> pixels = top;
  pixels.insert(pixels.end(), rest.begin(), rest.end());
  fs::create_directories(dir.File("data/icons"));
  WritePng(dir.File("data/icons/vresk-64.png"), 2, 3, pixels);
  THeadless headless(dir.Path);
  InitGame();
  EXPECT_EQ(headless.Platform.IconWidth, 2);
  EXPECT_EQ(headless.Platform.IconHeight, 3);
  EXPECT_EQ(headless.Platform.IconPixels, pixels);
}

TEST(Startup, DataFaultsStopInitGameWithANamedError) {
  const auto removeFile = [](const char* relative) {
    // The assertion returns from this lambda only, not from the test. It catches a path that was
    // not there to remove, for which the case would not test what its name says.
    return [relative](const std::string& root) { ASSERT_TRUE(fs::remove(root + "/" + relative)); };
  };
  // A missing icon is accepted, as the test above shows, but one that is present and cannot be
  // decoded is an error.
  const auto brokenIcon = [](const std::string& root) {
    fs::create_directories(root + "/data/icons");
    WriteBytes(root + "/data/icons/vresk-64.png", {'n', 'o', 't', ' ', 'P', 'N', 'G'});
  };
  // The returned lambda outlives this call, so it holds its own copy of edit. It writes a whole
  // new map over the valid one, leaving the rest of the data set as it was.
  const auto editMap = [](std::function<void(TMap&)> edit) {
    return [edit](const std::string& root) {
      TMap map = SmallMap();
      edit(map);
      WriteMapFile(root + "/data/Maps/E1M1", map);
    };
  };
  struct TCase {
    const char* Name;
    std::function<void(const std::string& root)> Break;
    std::string Expected; // the message's start, after the directory
  };
  // The positive bad values are the first past the end: 3 for three monster kinds, 2 for two
  // plants, decorations or world textures. A bound that is off by one would let them through.
  const TCase cases[] = {
      {"missing model", removeFile("data/monsters/monster_2"), "/data/monsters/monster_2: "},
      {"missing plant model", removeFile("data/plants/plant_1"), "/data/plants/plant_1: "},
      {"missing skin", removeFile("data/guns/gun_0.png"), "/data/guns/gun_0.png: "},
      {"missing font", removeFile("data/interface/font.png"), "/data/interface/font.png: "},
      {"missing map", removeFile("data/Maps/E1M1"), "/data/Maps/E1M1: "},
      {"broken icon", brokenIcon, "/data/icons/vresk-64.png: "},
      {"monster kind", editMap([](TMap& m) { m.Monsters[1]->Kind = 3; }),
       "/data/Maps/E1M1: monster 1 has Kind 3"},
      {"negative monster kind", editMap([](TMap& m) { m.Monsters[0]->Kind = -1; }),
       "/data/Maps/E1M1: monster 0 has Kind -1"},
      {"plant kind", editMap([](TMap& m) { m.Plants[0]->Kind = 2; }),
       "/data/Maps/E1M1: plant 0 has Kind 2"},
      {"decoration kind", editMap([](TMap& m) { m.Decos[0]->Kind = 2; }),
       "/data/Maps/E1M1: decoration 0 has Kind 2"},
      {"texture index past the last", editMap([](TMap& m) { m.Objects[1]->TextureIndex = 2; }),
       "/data/Maps/E1M1: piece 1 has TextureIndex 2"},
      {"negative texture index", editMap([](TMap& m) { m.Objects[0]->TextureIndex = -1; }),
       "/data/Maps/E1M1: piece 0 has TextureIndex -1"},
      {"monsters without pieces", editMap([](TMap& m) { m.Objects.clear(); }),
       "/data/Maps/E1M1: monster 0 stands on piece 0, but the map has 0 pieces"},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    WriteDataSet(dir.Path, SmallMap());
    // The damage is done to a fresh, valid data set before start-up, so each case has a single
    // fault and none carries over to the next.
    c.Break(dir.Path);
    THeadless headless(dir.Path);
    try {
      InitGame();
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const TDataError& e) {
      std::string message = e.what(), expected = dir.Path + c.Expected;
#ifdef _WIN32
      // A case-insensitive disk finds "Plants" as the catalogue spells it.
      for (std::string* s : {&message, &expected})
        for (char& ch : *s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
#endif
      // With position 0, rfind can match only at the very start and gives npos otherwise. The
      // wording after the expected part is left open, as the reason for a missing file may differ
      // between systems.
      EXPECT_EQ(message.rfind(expected, 0), 0u) << c.Name << ": " << e.what();
    }
    EXPECT_FALSE(static_cast<bool>(Application.OnIdle)) << c.Name;
  }
}
