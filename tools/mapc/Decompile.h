// The map decompiler: a TMap, as read from a map file, written back as map
// language text (one raw mesh per piece, one line per entity) that the compiler
// turns into the same bytes. Called by vresk-mapc --decompile and by tests.
#pragma once

#include <string>

#include "world/Map.h"

// Throws TDataError naming the piece or entity ("piece 3: vertex 7 Y is NaN")
// when the map holds something the language cannot write: a NaN or infinite
// number, a colour component outside 0..1, a negative texture index, an entity
// kind the game has no model for, or a face index outside its piece's lists.
std::string DecompileMap(const TMap& map);
