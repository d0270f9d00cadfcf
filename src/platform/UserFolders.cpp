// The player's folders, from the environment (and on Windows the known
// folders), read as UTF-8 on every system.
#include "platform/UserFolders.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/Win32.h"
#endif

#include "platform/ExePath.h"

namespace {
#ifdef _WIN32
// The set is for searching a path, where Windows accepts either slash; Separator below is the one
// used when joining.
const char* const Separators = "\\/";
const char* const Separator = "\\";
#else
const char* const Separators = "/";
const char* const Separator = "/";
#endif
} // namespace

std::string UserSettingsRoot() {
#ifdef _WIN32
  const std::string appData = EnvironmentText("APPDATA");
  if (!appData.empty()) return appData;
  PWSTR known = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK && known) folder = Utf8FromWide(known);
  // Freed whether or not the call succeeded, as its contract asks; a null pointer is allowed here.
  // The text was copied into folder before this.
  CoTaskMemFree(known);
  return folder;
#else
  const std::string xdg = EnvironmentText("XDG_CONFIG_HOME");
  // A relative value is passed over as if unset, since it would make the folder depend on the
  // working directory.
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  const std::string home = EnvironmentText("HOME");
  // With HOME empty the result stays empty; joining anyway would give "/.config" at the root of
  // the file system.
  return home.empty() ? std::string() : home + "/.config";
#endif
}

std::string UserDataRoot() {
#ifdef _WIN32
  const std::string local = EnvironmentText("LOCALAPPDATA");
  if (!local.empty()) return local;
  PWSTR known = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK && known) folder = Utf8FromWide(known);
  CoTaskMemFree(known);
  return folder;
#else
  const std::string xdg = EnvironmentText("XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  const std::string home = EnvironmentText("HOME");
  return home.empty() ? std::string() : home + "/.local/share";
#endif
}

std::string SettingsFilePath() {
  const std::string root = UserSettingsRoot();
  if (root.empty()) return {};
#ifdef _WIN32
  return root + "\\vresk\\vresk.cfg";
#else
  return root + "/vresk/vresk.cfg";
#endif
}

std::string SettingsFolder() {
  const std::string file = SettingsFilePath();
  // Cuts before the last separator, so "/home/ann/.config/vresk/vresk.cfg" gives
  // "/home/ann/.config/vresk". A path that isn't empty has a separator, because SettingsFilePath
  // joined one in.
  return file.empty() ? std::string() : file.substr(0, file.find_last_of(Separators));
}

std::string DefaultScreenshotFolder() {
  const std::string pictures = EnvironmentText("XDG_PICTURES_DIR");
  // Only a leading "/" counts as absolute, so a value with a drive letter falls through to the
  // settings folder.
  if (!pictures.empty() && pictures[0] == '/') return pictures + "/vresk";
  const std::string settings = SettingsFolder();
  return settings.empty() ? "." : settings;
}

std::string QuickSaveDirectory() {
  const std::string root = UserDataRoot();
  // An unknown root is passed on as empty, not as a path starting at "\" or "/".
  return root.empty() ? std::string() : root + Separator + "vresk" + Separator + "saves";
}
