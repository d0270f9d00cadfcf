// Data files as Windows names them: bytes that a text-mode stream would
// change, AppDir with backslashes, and, on Windows itself, drive letters, any
// case on a case-insensitive disk, network paths and names outside ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/DataPath.h"
#include "platform/Platform.h"
#include "support/TempDir.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace fs = std::filesystem;

namespace {

// "\r\n", a lone "\n", Ctrl-Z and a zero byte: all must come back as written.
const std::vector<uint8_t> TextModeTraps = {'a', '\r', '\n', 'b', '\n', 0x1A, 'c', 0, '\r'};

[[maybe_unused]] std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

} // namespace

TEST(WindowsPaths, DataFilesKeepEveryByteAndAnAppDirWithBackslashesFindsThem) {
  TTempDir dir;
  fs::create_directories(dir.File("data/Maps"));
  WriteBytes(dir.File("data/Maps/E1M1"), TextModeTraps);
  EXPECT_EQ(ReadWholeFile(dir.File("data/Maps/E1M1")), TextModeTraps);

  const std::string appDir = dir.Path + "/";
  EXPECT_TRUE(DataFileExists(appDir + "data\\Maps\\E1M1"));
  EXPECT_EQ(ReadWholeFile(ResolveDataPath(appDir + "data\\Maps\\E1M1")), TextModeTraps);
#ifdef _WIN32
  // AppDir as GetModuleFileName gives it: drive letter and backslashes.
  const std::string native = Backslashed(appDir);
  ASSERT_EQ(native.substr(1, 2), ":\\") << native;
  EXPECT_TRUE(DataFileExists(native + "data\\Maps\\E1M1"));
  EXPECT_EQ(ReadWholeFile(ResolveDataPath(native + "data\\Maps\\E1M1")), TextModeTraps);
#endif
}

#ifdef _WIN32
TEST(WindowsPaths, ACaseInsensitiveDiskMatchesEveryCaseAndDriveLettersAndSharesStay) {
  TTempDir dir;
  fs::create_directories(dir.File("data/Plants"));
  WriteBytes(dir.File("data/Plants/plant_0.png"), {1});
  std::string shouting = Backslashed(dir.Path);
  for (char& c : shouting)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  shouting[0] = static_cast<char>(shouting[0] - 'A' + 'a'); // "c:"
  struct TCase {
    std::string Path;
    bool Exists;
  } cases[] = {
      {shouting + "\\DATA\\plants\\PLANT_0.PNG", true},
      {shouting + "\\data\\PLANTS", false}, // a directory is no file
      {shouting + "\\data\\plants\\plant_1.png", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DataFileExists(c.Path), c.Exists) << c.Path;
    EXPECT_EQ(FileExists(ResolveDataPath(c.Path)), c.Exists) << c.Path;
  }
  // Nothing to match on a share that is not there: kept as written, with
  // its leading pair of separators.
  EXPECT_EQ(ResolveDataPath("\\\\nosuchserver\\share\\data\\Maps\\E1M1"), "//nosuchserver/share/data/Maps/E1M1");
}

TEST(WindowsPaths, NamesOutsideAsciiAreUtf8OnOurSide) {
  TTempDir dir;
  const std::string folder = dir.File("Spiele \xC3\xA4\xE6\x97\xA5"); // "Spiele ä日"
  fs::create_directories(fs::path(std::u8string(folder.begin(), folder.end())) / u8"data");
  WriteBytes(folder + "/data/E1M1", TextModeTraps);
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_TRUE(DataFileExists(folder + "\\DATA\\e1m1"));
  EXPECT_EQ(ReadWholeFile(ResolveDataPath(folder + "\\data\\E1M1")), TextModeTraps);

  // As --data names it: made absolute by the UTF-16 calls, the name kept.
  const std::string data = DataDirectory(folder + "/");
  EXPECT_NE(data.find("Spiele \xC3\xA4\xE6\x97\xA5"), std::string::npos) << data;
  EXPECT_TRUE(DirectoryExists(data + "/data")) << data;
  EXPECT_TRUE(DataFileExists(data, "data\\E1M1")) << data;
  EXPECT_EQ(ReadWholeFile(ResolveDataPath(data + "\\", "\\DATA\\e1m1")), TextModeTraps);
}
#endif
