// The GL test context draws into a hidden window's back buffer and reads the
// pixels back the way rendering tests rely on: RGBA, bottom row first, alpha
// kept where nothing was drawn.
#include <gtest/gtest.h>

#include "support/GLContext.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

TEST(GLTestContext, ReadsBackWhatWasDrawnWithAlphaAndOrientation) {
  TGLTestContext gl(640, 360);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  FillRect(0, 0, 640, 2, 1, 0, 0, 1);       // bottom two rows red
  FillRect(630, 350, 10, 10, 0, 0, 1, 0.5f); // top-right corner blue, half alpha

  EXPECT_EQ(gl.Pixel(5, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(gl.Pixel(320, 180), (Rgba{0, 0, 0, 0})); // alpha 0 where nothing was drawn
  Rgba corner = gl.Pixel(639, 359);
  EXPECT_EQ(corner[2], 255);
  EXPECT_NEAR(corner[3], 128, 1);

  std::vector<uint8_t> rows = gl.ReadPixels(0, 0, 640, 3);
  ASSERT_EQ(rows.size(), 640u * 3 * 4);
  EXPECT_EQ(rows[0], 255);                // row 0 (bottom) is red
  EXPECT_EQ(rows[640 * 4 * 2 + 0], 0);    // row 2 is not
}

TEST(GLTestContext, DrawsGeometryWithTheInitialStateAtFullSize) {
  TGLTestContext gl(1920, 1080);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1920);
  EXPECT_EQ(viewport[3], 1080);
  EXPECT_EQ(ViewWidth, 1920);
  EXPECT_EQ(ViewHeight, 1080);

  // The initial clear colour is white; a quad's far corner must be drawn too.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor4f(0, 1, 0, 1);
  glBegin(GL_QUADS); // counter-clockwise: a front face survives culling
  glVertex2f(0.0f, 0.0f);
  glVertex2f(1.0f, 0.0f);
  glVertex2f(1.0f, 1.0f);
  glVertex2f(0.0f, 1.0f);
  glEnd();
  EXPECT_EQ(gl.Pixel(10, 10), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(gl.Pixel(1900, 1060), (Rgba{0, 255, 0, 255}));
  ASSERT_NE(MultiTexCoord2f, nullptr);
}

} // namespace
