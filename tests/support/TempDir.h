// A temporary directory for a test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

class TTempDir {
public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vresk-test-XXXXXX").string();
    Path = ::mkdtemp(pattern.data()) ? pattern : std::string();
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
