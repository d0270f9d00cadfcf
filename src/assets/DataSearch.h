// Where the game looks for its content pack (a folder holding data/), in
// order: --data, beside the executable, ../share/vresk from the executable,
// the XDG data folders, the install prefix compiled in. The game's entry
// point and vresk-sim call it; --help and the README list the same order.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Reads an environment variable; empty when it is unset.
using TEnvironmentLookup = std::function<std::string(const char* name)>;

struct TDataSearch {
  std::string Found;              // the first place holding data/; empty when none does
  std::vector<std::string> Tried; // every place looked at, in order, up to Found
};

// The places after --data, in order and without repeats: exeDir;
// exeDir/../share/vresk; $XDG_DATA_HOME/vresk (default ~/.local/share/vresk);
// each of $XDG_DATA_DIRS/vresk (default /usr/local/share:/usr/share); the
// compiled-in prefix. Relative XDG entries are ignored, as the XDG rules say.
// On Windows only the first two.
std::vector<std::string> DataSearchPlaces(const std::string& exeDir, const TEnvironmentLookup& env,
                                          const std::string& installedDataDir);

// Looks through DataSearchPlaces for the first one holding a data directory.
TDataSearch FindContentPack(const std::string& exeDir, const TEnvironmentLookup& env,
                            const std::string& installedDataDir);
// The same with the process's environment and this build's install prefix.
TDataSearch FindContentPack(const std::string& exeDir);

// The compiled-in place, e.g. /usr/share/vresk.
std::string InstalledDataDir();

// "none of these holds a content pack (a data folder): A, B, C; ..." for the
// error when nothing was found.
std::string DataSearchFailure(const TDataSearch& search);
