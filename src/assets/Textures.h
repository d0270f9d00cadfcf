// Picture textures from PNG files, and the empty square render targets of the
// impostors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "assets/Picture.h"

void LoadTexture(const std::string& Path, GLuint& Name);
GLuint UploadTexture(uint16_t Width, uint16_t Height, const void* Pixels);
void CreateRenderTexture(int32_t Size, GLuint& Name);
