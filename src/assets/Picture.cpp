// STUB
#include "assets/Picture.h"
TPicture ReadPicture(const std::string&) { return {}; }
TPicture DecodePicture(const uint8_t*, size_t, const std::string&) { return {}; }
void WritePng(const std::string&, uint32_t, uint32_t, const std::vector<uint8_t>&) {}
