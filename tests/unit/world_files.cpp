// Whole-file reading and writing under the model and map readers and writers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "support/TempDir.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Writers.h"

TEST(DataFiles, BytesComeBackExactlyAndRewritingTruncates) {
  TTempDir dir;
  const std::string path = dir.File("blob");
  std::vector<uint8_t> big(3 * 1024 * 1024 + 17);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  WriteBytes(path, big);
  EXPECT_EQ(ReadWholeFile(path), big);

  WriteBytes(path, {1, 2, 3});
  EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{1, 2, 3}));
  WriteBytes(path, {});
  EXPECT_TRUE(ReadWholeFile(path).empty());
}

TEST(DataFiles, FailuresNameThePathAndTheReason) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  const std::string locked = dir.File("locked");
  WriteBytes(locked, {1});
  ::chmod(locked.c_str(), 0);

  struct Case {
    std::string Path;
    bool Write;
    std::string Says;
  };
  std::vector<Case> cases = {
      {dir.File("missing"), false, std::strerror(ENOENT)},
      {dir.File("folder"), false, std::strerror(EISDIR)},
      {dir.File("no/such/dir/file"), true, std::strerror(ENOENT)},
      {dir.File("folder"), true, "it is a directory, not a regular file"},
  };
  // Permissions do not hold back the superuser; on Windows chmod sets only
  // the read-only flag, and the file stays readable.
#ifdef _WIN32
  const bool permissionsHold = false;
#else
  const bool permissionsHold = ::geteuid() != 0;
#endif
  if (permissionsHold) cases.push_back({locked, false, std::strerror(EACCES)});

  for (const Case& c : cases) {
    try {
      if (c.Write)
        WriteBytes(c.Path, {1, 2});
      else
        ReadWholeFile(c.Path);
      ADD_FAILURE() << c.Path << " did not fail";
    } catch (const TDataError& e) {
      EXPECT_TRUE(Contains(e.what(), c.Path + ": ") && Contains(e.what(), c.Says)) << e.what();
    }
  }
}
