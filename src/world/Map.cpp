// STUB
#include "world/Map.h"
#include "world/DataError.h"
void TMap::LoadFromFile(const std::string& f) { throw TDataError(f + ": not implemented"); }
void ParseMap(const uint8_t*, size_t, const std::string& f, TMap&) { throw TDataError(f + ": not implemented"); }
