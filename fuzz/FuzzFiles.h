// A scratch directory for the fuzz targets whose code under test reads real
// files (the tools take paths): in memory where the system offers it, removed
// when the run ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "FuzzCheck.h"

class TFuzzDir {
public:
  // The directory's name is the prefix and six random characters.
  explicit TFuzzDir(const std::string& prefix = "vresk-fuzz-") {
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    FUZZ_CHECK(::mkdtemp(pattern.data()), "no temporary directory");
    Path = pattern;
  }
  ~TFuzzDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  TFuzzDir(const TFuzzDir&) = delete;
  TFuzzDir& operator=(const TFuzzDir&) = delete;
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};

inline TFuzzDir& FuzzDir() {
  static TFuzzDir dir;
  return dir;
}

// Messages quote file contents escaped: no byte below 0x20 but a newline, no
// DEL, may reach the terminal.
inline bool PrintableMessage(const std::string& text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n') || u == 0x7f) return false;
  }
  return true;
}
