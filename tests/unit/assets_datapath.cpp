// Catalogue paths with "\" separators and foreign case resolved against the
// files actually on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/DataDigest.h"
#include "assets/DataPath.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class DataPath : public ::testing::Test {
protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the fixture holds names that differ only in case: a case-sensitive disk only "
                    "(assets_windowspaths covers Windows)";
#endif
    for (const char* file : {"data/Textures/t0.png", "data/plants/PLANT_0", "data/plants/Plant_0.PNG",
                             "Monsters/Monster_1", "pick/T1.png", "exact/a.png", "exact/A.png"}) {
      fs::create_directories(fs::path(Dir.File(file)).parent_path());
      std::ofstream(Dir.File(file)) << "x";
    }
    fs::create_directories(Dir.File("data/Textures/t3.png"));
    fs::create_directories(Dir.File("pick/t1.PNG"));
    App = Dir.Path + "/";
  }
  TTempDir Dir;
  std::string App; // as AppDir: with its final separator
};

} // namespace

TEST_F(DataPath, ResolvesSeparatorsAndCase) {
  struct TCase {
    std::string Pattern;  // as the catalogue writes it, after AppDir
    std::string OnDisk;   // expected, relative to the directory
    bool FileExists;
  };
  const TCase cases[] = {
      {"\\data\\Textures\\t0.png", "data/Textures/t0.png", true}, // doubled separator
      {"data\\Plants\\plant_0", "data/plants/PLANT_0", true},     // directory and file case
      {"data\\plants\\plant_0.png", "data/plants/Plant_0.PNG", true},
      {"monsters\\monster_1", "Monsters/Monster_1", true},
      {"data/\\Textures//t0.png", "data/Textures/t0.png", true},
      {"data\\Textures\\t3.png", "data/Textures/t3.png", false},   // a directory is no file
      {"pick\\t1.png", "pick/T1.png", true},                       // the file beats a directory
      {"exact\\A.png", "exact/A.png", true},                       // exact case wins
      {"DATA\\Missing\\X.png", "data/Missing/X.png", false},       // unmatched rest kept as written
      {"data\\Textures\\t9.png", "data/Textures/t9.png", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ResolveDataPath(App + c.Pattern), App + c.OnDisk) << c.Pattern;
    EXPECT_EQ(DataFileExists(App + c.Pattern), c.FileExists) << c.Pattern;
  }
}

TEST_F(DataPath, RelativePathsResolveFromTheWorkingDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(Dir.Path);
  const std::string resolved = ResolveDataPath("DATA\\PLANTS\\plant_0.png");
  // An empty AppDir (an executable named without its directory) is the working directory too.
  const std::string belowNoRoot = ResolveDataPath("", "\\DATA\\PLANTS\\plant_0.png");
  fs::current_path(before);
  EXPECT_EQ(resolved, "data/plants/Plant_0.PNG");
  EXPECT_EQ(belowNoRoot, "data/plants/Plant_0.PNG");
}

#ifndef _WIN32
// Only the catalogue's part of a path is the catalogue's: the directory it
// lies in is a native name, in which a backslash is one more character.
TEST(DataPathRoot, TheRootIsTakenAsWrittenAndABackslashInItIsPartOfAName) {
  TTempDir dir;
  const std::string root = dir.File("we\\ird");
  fs::create_directories(root + "/data/Textures");
  std::ofstream(root + "/data/Textures/t0.png") << "x";
  for (const std::string& given : {root, root + "/"}) {
    EXPECT_EQ(ResolveDataPath(given, "\\data\\textures\\T0.PNG"), root + "/data/Textures/t0.png") << given;
    EXPECT_TRUE(DataFileExists(given, "\\data\\Textures\\t0.png")) << given;
    EXPECT_FALSE(DataFileExists(given, "\\data\\Textures\\t1.png")) << given;
  }
  // The whole path read as a catalogue path splits the folder's name in two.
  EXPECT_FALSE(DataFileExists(root + "\\data\\Textures\\t0.png"));
}

TEST(DataPathRoot, TheDataDirectoryIsMadeAbsoluteAndNormalWithoutItsFinalSeparator) {
  const std::string cwd = fs::current_path().string();
  struct {
    std::string Given, Expected;
  } cases[] = {
      {"/tmp/we\\ird/", "/tmp/we\\ird"},
      {"/srv//vresk/./data/..", "/srv/vresk"},
      {"/", "/"},
      {"games/vresk/", cwd + "/games/vresk"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataDirectory(c.Given), c.Expected) << c.Given;
}
#endif

// The data-pack digest names each file as the catalogue does: a pack whose
// folders are spelled in another case (found all the same by the lookup
// above) has the digest of the pack as generated, on a case-blind disk as on
// this one, and so does a data directory written with a final separator.
// One loaded byte changed is other data.
TEST(DataPackDigest, FollowsTheCatalogueNotTheDisksSpelling) {
  TTempDir tmp;
  const uint64_t generated = DataPackDigest(VRESK_BIN_DIR);
  fs::create_directories(tmp.File("pack"));
  fs::copy(VRESK_BIN_DIR "/data", tmp.File("pack/data"), fs::copy_options::recursive);
  fs::rename(tmp.File("pack/data/Maps"), tmp.File("pack/data/MAPS"));
  fs::rename(tmp.File("pack/data/monsters"), tmp.File("pack/data/Monsters"));
  EXPECT_EQ(DataPackDigest(tmp.File("pack")), generated);
  EXPECT_EQ(DataPackDigest(tmp.File("pack/")), generated);
  std::ofstream(tmp.File("pack/data/MAPS/E1M1"), std::ios::binary | std::ios::app) << 'x';
  EXPECT_NE(DataPackDigest(tmp.File("pack")), generated);
}
