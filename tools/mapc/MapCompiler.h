// The map language compiler: level text (docs/maplang.md) becomes a TMap whose
// pieces and entities the world writers store as a map file. Called by the
// vresk-mapc tool, by the content build and by tests that build fixtures.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "world/Map.h"
#include "world/Writers.h"

// The most a compiled map may hold, over all its pieces: a source cannot ask
// for more geometry than the game and the tools handle (each statement is one
// line, but a flight of steps is thousands of faces).
constexpr size_t MaxMapFaces = 1000000;
constexpr size_t MaxMapVertices = 1000000;

// Throws TDataError "<fileNameForErrors>:<line>: <what is wrong>".
TMap CompileMapText(const std::string& text, const std::string& fileNameForErrors);
// Reads and compiles a level file; errors name the path as given.
TMap CompileMapFile(const std::string& path);

// The first words of the language's lines, and the kind of file the
// decompiler writes: an existing file is replaced only when it is a text in
// the map language.
bool IsMapStatement(std::string_view word);
const TFileKind& MapSourceKind();
