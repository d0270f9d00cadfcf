// The running executable's path, from the operating system where it can say
// and from argv[0] otherwise.
#include "platform/ExePath.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/Win32.h"
#else
#include <cstdlib>
#endif

namespace fs = std::filesystem;

namespace {

// The path the operating system reports for this process; empty if none.
fs::path SystemExecutablePath() {
#ifdef _WIN32
  // The module name may exceed MAX_PATH: grow the buffer until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
#endif
}

} // namespace

std::string ExecutablePath(const char* argv0) {
  fs::path self = SystemExecutablePath();
#ifdef _WIN32
  if (!self.empty()) {
    std::u8string utf8 = self.u8string();
    return std::string(utf8.begin(), utf8.end());
  }
#else
  if (!self.empty()) return self.string();
#endif
  if (argv0 && *argv0) {
    std::error_code ec;
    fs::path p = fs::absolute(argv0, ec);
    if (ec) return argv0;
    fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p.string() : canonical.string();
  }
  return {};
}

std::string ExecutableDir(const char* argv0) {
  std::string path = ExecutablePath(argv0);
  if (path.empty()) return ".";
#ifdef _WIN32
  // UTF-8 in, UTF-8 out: the narrow conversions use the ANSI code page.
  std::u8string dir = fs::path(std::u8string(path.begin(), path.end())).parent_path().u8string();
  return std::string(dir.begin(), dir.end());
#else
  return fs::path(path).parent_path().string();
#endif
}

std::string EnvironmentText(const char* name) {
#ifdef _WIN32
  const std::string narrow = name;
  const wchar_t* value = _wgetenv(std::wstring(narrow.begin(), narrow.end()).c_str());
  return value ? Utf8FromWide(value) : std::string();
#else
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
#endif
}
