// STUB
#include "world/Writers.h"
std::vector<uint8_t> SerializeModel(const TObjekt&) { return {}; }
std::vector<uint8_t> SerializeMap(const TMap&) { return {}; }
void WriteModelFile(const std::string&, const TObjekt&) {}
void WriteMapFile(const std::string&, const TMap&) {}
void WriteBytes(const std::string&, const std::vector<uint8_t>&) {}
std::vector<uint8_t> ReadWholeFile(const std::string&) { return {}; }
