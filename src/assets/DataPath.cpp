// STUB
#include "assets/DataPath.h"
std::string ResolveDataPath(const std::string& p) { return p; }
bool DataFileExists(const std::string&) { return false; }
