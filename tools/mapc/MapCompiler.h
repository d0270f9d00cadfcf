// The map language compiler: level text (docs/maplang.md) becomes a TMap whose
// pieces and entities the world writers store as a map file. Called by the
// vresk-mapc tool, by the content build and by tests that build fixtures.
#pragma once

#include <string>

#include "world/Map.h"

// Throws TDataError "<fileNameForErrors>:<line>: <what is wrong>".
TMap CompileMapText(const std::string& text, const std::string& fileNameForErrors);
// Reads and compiles a level file; errors name the path as given.
TMap CompileMapFile(const std::string& path);
