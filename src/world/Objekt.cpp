// STUB
#include "world/Objekt.h"
#include "world/DataError.h"
void TObjekt::LoadFromFile(const std::string& f) { throw TDataError(f + ": not implemented"); }
void ParseModel(const uint8_t*, size_t, const std::string& f, TObjekt&) { throw TDataError(f + ": not implemented"); }
