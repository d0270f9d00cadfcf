// Picture textures from PNG files, and the empty square render targets of the
// impostors. Start-up calls them with the main window's context current; the
// GL tests with their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/GLHeaders.h"

#include "assets/Picture.h"

// Decodes the PNG at Path (a native path) into a new texture. On error Name
// keeps its value and TDataError names the file. Opaque, when given, tells
// whether every pixel of the picture has alpha 255.
void LoadTexture(const std::string& Path, GLuint& Name, bool* Opaque = nullptr);
// Whether every pixel has alpha 255 (true for an empty picture).
bool PictureOpaque(const TPicture& Picture);
// Pixels: Width*Height RGBA8 pixels, bottom row first. The new texture stays
// bound, and the texture environment is left at GL_MODULATE.
GLuint UploadTexture(uint16_t Width, uint16_t Height, const void* Pixels);
// A new Size x Size texture, cleared to transparent black; it stays bound.
void CreateRenderTexture(int32_t Size, GLuint& Name);
