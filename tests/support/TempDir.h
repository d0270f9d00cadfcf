// A temporary directory for a test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

class TTempDir {
public:
  TTempDir() {
#ifdef _WIN32
    // No mkdtemp: a random name under %TEMP%, taken only if it is new.
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && Path.empty(); ++attempt) {
      const std::filesystem::path p =
          std::filesystem::temp_directory_path() / ("vresk-test-" + std::to_string(seed()));
      std::error_code ec;
      // With "/" throughout, as the paths tests build from it with File().
      if (std::filesystem::create_directory(p, ec)) Path = p.generic_string();
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "vresk-test-XXXXXX").string();
    Path = ::mkdtemp(pattern.data()) ? pattern : std::string();
#endif
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  std::string File(const std::string& relative) const { return Path + "/" + relative; }
  std::string Path;
};

// How many files in dir have names ending in extension (".png"); none in a
// folder that is not there (yet).
inline size_t FilesEndingIn(const std::string& dir, const std::string& extension) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == extension) ++n;
  return n;
}
