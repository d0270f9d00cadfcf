// Picture textures and impostor targets in a real context, read back from GL.
#include <gtest/gtest.h>

#include "assets/Textures.h"
#include "support/GLContext.h"
#include "support/TempDir.h"
#include "world/DataError.h"

namespace {

// Reads a parameter of whichever texture is bound to GL_TEXTURE_2D, so the tests rely on the call
// under test leaving its texture bound. The -1 start value survives a query GL rejects and then
// fails the comparison.
GLint TexParameter(GLenum name) {
  GLint value = -1;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

GLint LevelParameter(GLenum name) {
  GLint value = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
  return value;
}

GLint EnvMode() {
  GLint mode = -1;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  return mode;
}

GLuint Bound() {
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return static_cast<GLuint>(name);
}

// Binds the texture and leaves it bound. The count must cover all of level 0, width x height x 4
// bytes, because glGetTexImage is given no buffer size. Bytes GL does not write stay 0xEE.
std::vector<uint8_t> TextureBytes(GLuint name, size_t count) {
  std::vector<uint8_t> bytes(count, 0xEE);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  return bytes;
}

class Textures : public ::testing::Test {
protected:
  TGLTestContext Context{64, 64};
  TTempDir Dir;
};

} // namespace

TEST_F(Textures, LoadedPictureIsStoredBottomRowFirstWithItsParameters) {
  // Top row A B C (C transparent), bottom row D E F.
  WritePng(Dir.File("abc.png"), 3, 2,
           {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 0, 1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 255});
  // GL_MODULATE is GL's default, so the mode is moved off it first; finding it again below proves
  // that LoadTexture set it.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  GLuint name = 0;
  LoadTexture(Dir.File("abc.png"), name);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(Bound(), name);
  EXPECT_EQ(EnvMode(), GL_MODULATE);
  EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 3); // its own size, not a power of two
  EXPECT_EQ(LevelParameter(GL_TEXTURE_HEIGHT), 2);
  EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
  // 3 x 2 texels of 4 bytes make 24. D E F come first because GL counts rows from the bottom, and
  // C keeps its 70, 80, 90 under alpha 0.
  EXPECT_EQ(TextureBytes(name, 24),
            (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 255,
                                  10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 0}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Textures, EveryLoadMakesANewName) {
  WritePng(Dir.File("one.png"), 1, 1, {1, 2, 3, 4});
  GLuint first = 0, second = 0;
  LoadTexture(Dir.File("one.png"), first);
  LoadTexture(Dir.File("one.png"), second);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
}

TEST_F(Textures, FailedLoadKeepsTheName) {
  WritePng(Dir.File("good.png"), 1, 1, {1, 2, 3, 4});
  // An arbitrary non-zero value, so that a failed load that zeroes or replaces the name shows up.
  GLuint name = 77;
  EXPECT_THROW(LoadTexture(Dir.File("missing.png"), name), TDataError);
  EXPECT_EQ(name, 77u);
}

TEST_F(Textures, RenderTargetIsAClearedSquareAndLeavesTheEnvironment) {
  // A non-default mode, so a reset to GL_MODULATE, as LoadTexture does, would be noticed.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  GLuint name = 0;
  CreateRenderTexture(32, name);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(Bound(), name);
  EXPECT_EQ(EnvMode(), GL_REPLACE);
  EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 32);
  EXPECT_EQ(LevelParameter(GL_TEXTURE_HEIGHT), 32);
  // All 4096 bytes must be zero, alpha included; the 0xEE fill keeps a failed read from passing as
  // a cleared texture.
  EXPECT_EQ(TextureBytes(name, 32 * 32 * 4), std::vector<uint8_t>(32 * 32 * 4, 0));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
