// The content pack's search order. A place counts when it holds a directory
// named data; what is inside is start-up's to check, so that a damaged pack
// is reported as such instead of being skipped for another one.
#include "assets/DataSearch.h"

#include <algorithm>
#include <filesystem>

#include "platform/ExePath.h"
#include "platform/Platform.h"

#ifndef VRESK_INSTALLED_DATA_DIR
// Used only when the build has not defined its own prefix.
#define VRESK_INSTALLED_DATA_DIR "/usr/local/share/vresk"
#endif

namespace fs = std::filesystem;

namespace {

// Goes through char8_t because a narrow string would be read in the ANSI code page on Windows.
fs::path Native(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Normalised, without a final separator (but "/" stays "/").
std::string Tidy(const fs::path& p) {
  // Works on the text alone, without the disk: /opt/bin/../share/vresk becomes /opt/share/vresk.
  // The loop below stops at a colon, since "C:/" without its slash would no longer name the
  // drive's root.
  std::string s = Utf8(p.lexically_normal());
  // On Linux a backslash is part of a name, not a separator.
  auto separator = [](char c) { return c == '/' || c == fs::path::preferred_separator; };
  while (s.size() > 1 && separator(s.back()) && s[s.size() - 2] != ':') s.pop_back();
  return s;
}

// A repeated place keeps its first, higher rank. The comparison is textual, so callers pass places
// through Tidy first.
void Add(std::vector<std::string>& places, const std::string& place) {
  if (place.empty()) return;
  if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
}

#ifndef _WIN32
bool Absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }
#endif

} // namespace

std::vector<std::string> DataSearchPlaces(const std::string& exeDir, const TEnvironmentLookup& env,
                                          const std::string& installedDataDir) {
  std::vector<std::string> places;
  const fs::path exe = Native(exeDir);
  Add(places, Tidy(exe));
  Add(places, Tidy(exe / ".." / "share" / "vresk"));
#ifdef _WIN32
  (void)env;
  (void)installedDataDir;
#else
  const std::string dataHome = env("XDG_DATA_HOME");
  // A relative value is treated like an unset one and falls back to HOME.
  if (Absolute(dataHome)) {
    Add(places, Tidy(fs::path(dataHome) / "vresk"));
  } else {
    const std::string home = env("HOME");
    if (Absolute(home)) Add(places, Tidy(fs::path(home) / ".local" / "share" / "vresk"));
  }
  std::string dirs = env("XDG_DATA_DIRS");
  // Only an empty list gets the default; one holding nothing but relative entries adds no place.
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  // For "/a:/b" the passes start at 0 and 3, and the second sets start to 6, past the size of 5,
  // which ends the loop. Empty pieces fail the Absolute test.
  for (size_t start = 0; start <= dirs.size();) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string dir = dirs.substr(start, colon - start);
    if (Absolute(dir)) Add(places, Tidy(fs::path(dir) / "vresk"));
    start = colon + 1;
  }
  // Comes last; with both defaults in force, /usr/local/share/vresk is already listed and is not
  // added again.
  Add(places, installedDataDir.empty() ? std::string() : Tidy(fs::path(installedDataDir)));
#endif
  return places;
}

TDataSearch FindContentPack(const std::string& exeDir, const TEnvironmentLookup& env,
                            const std::string& installedDataDir) {
  TDataSearch search;
  for (const std::string& place : DataSearchPlaces(exeDir, env, installedDataDir)) {
    // Recorded before the test, so a successful search has Found as the last entry of Tried.
    search.Tried.push_back(place);
    if (DirectoryExists(place + "/data")) {
      search.Found = place;
      break;
    }
  }
  return search;
}

TDataSearch FindContentPack(const std::string& exeDir) {
  return FindContentPack(
      exeDir, [](const char* name) { return EnvironmentText(name); }, InstalledDataDir());
}

std::string InstalledDataDir() { return VRESK_INSTALLED_DATA_DIR; }

std::string DataSearchFailure(const TDataSearch& search) {
  std::string text = "no content pack found: none of these holds a data folder: ";
  for (size_t i = 0; i < search.Tried.size(); ++i) text += (i ? ", " : "") + search.Tried[i];
  return text + " (name one with --data DIR)";
}
