// Where the running executable lives. The shell takes the game's AppDir from
// it; the tools use it to find the data directory built beside them.
// One helper for every platform: /proc/self/exe on Linux, the module file
// name on Windows, argv[0] made absolute where neither answers.
#pragma once

#include <string>

// The executable's full path (UTF-8 on Windows); argv0 (may be null) is the
// fallback. Empty when nothing names it.
std::string ExecutablePath(const char* argv0 = nullptr);

// The directory holding the executable, without a final separator; "." when
// the path is unknown.
std::string ExecutableDir(const char* argv0 = nullptr);
