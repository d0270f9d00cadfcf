// The square a pass draws and the three ways it goes into the target.
#include "render/ImpostorSquare.h"

#include "state/GameState.h"
#include "platform/Platform.h"

// Reports the drawable's height, falling back to ViewHeight when the platform gives none, and
// moves a finished square from the framebuffer's lower-left corner into the bound texture, so
// callers bind the target first.
int32_t DrawableHeight() {
  const int32_t height = CurrentDrawableHeight();
  return height > 0 ? height : ViewHeight;
}

bool HasSquareStorage(int32_t side) {
  GLint width = 0, height = 0, red = 0, alpha = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
  return width == side && height == side && red == 8 && alpha == 8;
}

const std::vector<uint8_t>* CopyToTarget(TImpostorCopy copy, int32_t side) {
  // A target without matching storage gets a new image whichever way was asked; even a read-back
  // then returns null, leaving RunPass nothing to remember.
  if (copy == TImpostorCopy::Straightforward || !HasSquareStorage(side)) {
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, side, side, 0);
  } else if (copy == TImpostorCopy::InPlace) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, side, side);
  } else {
    // Rows of 32 or 128 texels need no pixel-store settings of their own.
    static std::vector<uint8_t> square;
    square.resize(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
    glReadPixels(0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
    // The buffer is static: these texels last only until the next read-back overwrites them.
    return &square;
  }
  return nullptr;
}
