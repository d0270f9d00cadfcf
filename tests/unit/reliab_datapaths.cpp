// Every file start-up opens (each model, each picture, the world textures and
// the map), replaced by a directory, by a file whose reading fails after it
// was opened, by a file without read permission, by a FIFO, by a device or by
// a file that holds more than its size says: start-up stops with an error
// naming the file as found on disk and the reason, before the frame loop is
// installed. The readers themselves are checked the same way.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/DataPath.h"
#include "assets/Picture.h"
#include "support/StartupData.h"
#include "support/TempDir.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"

using namespace startup_data;
namespace fs = std::filesystem;

namespace {

// Reading this file fails with EIO once it is open, whoever reads it: its
// offset 0 is never mapped. A link to it is an unreadable data file even for
// the superuser, whom permissions do not stop.
const char* const FailingRead = "/proc/self/mem";

// A file whose size says 0 but which reads as text: it grows past its size
// at open, as a log being written would.
const char* const GrowingFile = "/proc/self/status";

enum class TFault { Directory, ReadFails, NoPermission, Fifo, Device, Grows };

struct TFaultCase {
  TFault Fault;
  const char* Name;
  const char* Failed; // what the error says could not be done
  std::string Reason;
};

const TFaultCase Faults[] = {
    {TFault::Directory, "a directory", "cannot read", std::strerror(EISDIR)},
    {TFault::ReadFails, "a file whose reading fails", "cannot read", std::strerror(EIO)},
    {TFault::NoPermission, "a file without read permission", "cannot open", std::strerror(EACCES)},
    {TFault::Fifo, "a FIFO without a writer", "cannot read", "not a regular file (a FIFO)"},
    {TFault::Device, "a link to /dev/zero", "cannot read", "not a regular file (a character device)"},
    {TFault::Grows, "a file that grows while it is read", "cannot read", "the file grew while it was read"},
};

bool Skipped(TFault fault) { return fault == TFault::NoPermission && ::geteuid() == 0; }

// Puts the fault where the file was.
void Break(const std::string& path, TFault fault) {
  fs::remove(path);
  switch (fault) {
  case TFault::Directory: fs::create_directory(path); break;
  case TFault::ReadFails: fs::create_symlink(FailingRead, path); break;
  case TFault::NoPermission:
    WriteBytes(path, {0});
    ::chmod(path.c_str(), 0);
    break;
  case TFault::Fifo: ::mkfifo(path.c_str(), 0600); break;
  case TFault::Device: fs::create_symlink("/dev/zero", path); break;
  case TFault::Grows: fs::create_symlink(GrowingFile, path); break;
  }
}

// A reader that waits for a FIFO's writer would hang the test: after 5 s a
// writer comes and goes, the reader sees an empty file, and the test fails
// on the error instead of hanging.
class TFifoWatch {
public:
  TFifoWatch(const std::string& path, bool active) : Path(path) {
    if (active) Watch = std::thread([this] { Run(); });
  }
  ~TFifoWatch() {
    Done = true;
    if (Watch.joinable()) Watch.join();
  }

private:
  void Run() {
    for (int i = 0; i < 500 && !Done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Done) return;
    ADD_FAILURE() << Path << ": still waiting for a writer after 5 s";
    const int fd = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  std::string Path;
  std::atomic<bool> Done{false};
  std::thread Watch;
};

// Every data file of the catalogue as start-up asks for it, after AppDir.
std::vector<std::string> CatalogueFiles(int32_t worldTextures) {
  std::vector<std::string> files;
  for (const TModelCatalogueEntry& entry : ModelCatalogue())
    for (int32_t i = 0; i < entry.Count; ++i) files.push_back(entry.Pattern + std::to_string(i));
  for (int32_t i = 0; i < worldTextures; ++i) files.push_back(WorldTextureFile(i));
  for (const TTextureCatalogueEntry& entry : TextureCatalogue())
    files.insert(files.end(), entry.Files.begin(), entry.Files.end());
  files.push_back(MapFile);
  return files;
}

bool IsWorldTexture(const std::string& file) { return file.find("\\Textures\\t") != std::string::npos; }

} // namespace

TEST(DataPathFaults, EveryStartupFileStopsInitGameWithThePathAndTheReason) {
  const std::vector<std::string> files = CatalogueFiles(2);
  ASSERT_EQ(files.size(), 10u + 2 + 18 + 1);
  int checked = 0;
  for (const TFaultCase& fault : Faults) {
    if (Skipped(fault.Fault)) {
      std::printf("running as root: the missing read permission case is left out\n");
      continue;
    }
    for (const std::string& file : files) {
      // A directory named t<i>.png ends the world-texture count instead; the
      // count has its own tests.
      if (fault.Fault == TFault::Directory && IsWorldTexture(file)) continue;
      TTempDir dir;
      WriteDataSet(dir.Path, SmallMap());
      const std::string onDisk = ResolveDataPath(dir.Path + "/" + file);
      ASSERT_TRUE(fs::is_regular_file(onDisk)) << onDisk;
      Break(onDisk, fault.Fault);

      THeadless headless(dir.Path);
      TFifoWatch watch(onDisk, fault.Fault == TFault::Fifo);
      try {
        InitGame();
        ADD_FAILURE() << file << " as " << fault.Name << ": no error";
      } catch (const TDataError& e) {
        EXPECT_EQ(std::string(e.what()), onDisk + ": " + fault.Failed + ": " + fault.Reason)
            << file << " as " << fault.Name;
      }
      EXPECT_FALSE(static_cast<bool>(Application.OnIdle)) << file << " as " << fault.Name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(DataPathFaults, EachReaderNamesThePathAndTheReason) {
  UseScriptedPlatform();
  const std::pair<const char*, std::function<void(const std::string&)>> readers[] = {
      {"model", [](const std::string& p) { TObjekt().LoadFromFile(p); }},
      {"map", [](const std::string& p) { TMap().LoadFromFile(p); }},
      {"picture", [](const std::string& p) { ReadPicture(p); }},
  };
  for (const TFaultCase& fault : Faults) {
    if (Skipped(fault.Fault)) continue;
    for (const auto& [reader, read] : readers) {
      TTempDir dir;
      const std::string path = dir.File("E1M1.png");
      Break(path, fault.Fault);
      TFifoWatch watch(path, fault.Fault == TFault::Fifo);
      try {
        read(path);
        ADD_FAILURE() << reader << " read " << fault.Name;
      } catch (const TDataError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": " + fault.Failed + ": " + fault.Reason)
            << reader << " on " << fault.Name;
      }
    }
  }
}

// The data directory's own name is native: a backslash in it (and a
// separator-like name below it) is part of the name, and start-up finds
// every catalogue file beneath it, case differences included.
TEST(DataPathFaults, ADataDirectoryWithABackslashInItsNameStartsTheGame) {
  TTempDir dir;
  const std::string root = dir.File("we\\ird");
  WriteDataSet(root, SmallMap());
  THeadless headless(root);
  InitGame();
  EXPECT_EQ(AppDir, root + "/");
  ASSERT_TRUE(GameMap);
  EXPECT_EQ(GameMap->Objects.size(), 2u);
  EXPECT_EQ(WorldTextures.size(), 2u);
  EXPECT_TRUE(static_cast<bool>(Application.OnIdle));
}
