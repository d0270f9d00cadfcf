// Where the running executable lives, and the environment read as UTF-8.
// The shell takes the game's AppDir from the executable; the tools use it to
// find the data directory built beside them (the player's own folders are in
// platform/UserFolders.h). One helper for every platform: /proc/self/exe on
// Linux, the module file name on Windows, argv[0] made absolute where neither
// answers; on Windows every name is read by the UTF-16 calls.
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
