// STUB
#include "assets/Textures.h"
void LoadTexture(const std::string&, GLuint&) {}
GLuint UploadTexture(uint16_t, uint16_t, const void*) { return 0; }
void CreateRenderTexture(int32_t, GLuint&) {}
