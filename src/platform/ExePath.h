// Where the running executable and the player's own folders live. The shell
// takes the game's AppDir from the executable; the tools use it to find the
// data directory built beside them; the settings file and the screenshots go
// under the player's folders. One helper for every platform: /proc/self/exe
// on Linux, the module file name on Windows, argv[0] made absolute where
// neither answers; on Windows every name is read by the UTF-16 calls.
#pragma once

#include <string>

// The executable's full path (UTF-8 on Windows); argv0 (may be null) is the
// fallback. Empty when nothing names it.
std::string ExecutablePath(const char* argv0 = nullptr);

// The directory holding the executable, without a final separator; "." when
// the path is unknown.
std::string ExecutableDir(const char* argv0 = nullptr);

// An environment variable's value as UTF-8 (on Windows read in UTF-16, so a
// profile folder named in any script survives); empty when it is not set.
std::string EnvironmentText(const char* name);

// The folder under which programs keep the player's settings, as UTF-8:
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; on
// Windows %APPDATA%, else the roaming application data known folder. Empty
// when none is known.
std::string UserSettingsRoot();

// The folder under which programs keep the player's own data (saved games):
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; on
// Windows %LOCALAPPDATA%, else the local application data known folder.
// Empty when none is known.
std::string UserDataRoot();
