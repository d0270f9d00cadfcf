// Texture objects for pictures and impostor targets: level 0 only, linear
// filters, the picture's own size.
#include "assets/Textures.h"

bool PictureOpaque(const TPicture& Picture) {
  for (size_t i = 3; i < Picture.Pixels.size(); i += 4)
    if (Picture.Pixels[i] != 255) return false;
  return true;
}

void LoadTexture(const std::string& Path, GLuint& Name, bool* Opaque) {
  const TPicture picture = ReadPicture(Path);
  if (Opaque) *Opaque = PictureOpaque(picture);
  // ReadPicture refuses sides above MaxPictureSide, so both fit 16 bits.
  Name = UploadTexture(static_cast<uint16_t>(picture.Width), static_cast<uint16_t>(picture.Height),
                       picture.Pixels.data());
}

GLuint UploadTexture(uint16_t Width, uint16_t Height, const void* Pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Context state, not texture state: the drawing relies on it being
  // GL_MODULATE from the first upload on, and nothing else sets it.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, Pixels);
  return name;
}

void CreateRenderTexture(int32_t Size, GLuint& Name) {
  const size_t side = Size > 0 ? static_cast<size_t>(Size) : 0;
  // Cleared rather than left undefined: the impostor pass overwrites it before
  // it is shown, but a zeroed buffer keeps memory checkers quiet.
  const std::vector<uint8_t> buffer(side * side * 4, 0);
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, Size, Size, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}
