// The aiming point: a square point (the original's, 2 pixels of black by
// default), a cross, or nothing.
#include "render/Crosshair.h"

#include <algorithm>

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "render/ViewSettings.h"

namespace {

constexpr int32_t DotSize = 2, CrossSize = 16;

// One bar of the cross, centred on (cx, cy).
void Bar(GLfloat cx, GLfloat cy, GLfloat halfWidth, GLfloat halfHeight) {
  glVertex3f(cx - halfWidth, cy - halfHeight, 0);
  glVertex3f(cx + halfWidth, cy - halfHeight, 0);
  glVertex3f(cx + halfWidth, cy + halfHeight, 0);
  glVertex3f(cx - halfWidth, cy + halfHeight, 0);
}

} // namespace

void DrawCrosshair() {
  const TViewSettings& v = ViewSettings;
  if (v.Crosshair == TCrosshairShape::None) return;
  glDisable(GL_TEXTURE_2D);
  glColor3f(v.CrosshairColor[0] / 255.0f, v.CrosshairColor[1] / 255.0f, v.CrosshairColor[2] / 255.0f);
  const GLfloat cx = static_cast<GLfloat>(ViewWidth * 0.5), cy = static_cast<GLfloat>(ViewHeight * 0.5);
  if (v.Crosshair == TCrosshairShape::Dot) {
    glPointSize(static_cast<GLfloat>(v.CrosshairSize > 0 ? v.CrosshairSize : DotSize));
    glBegin(GL_POINTS);
    glVertex3f(cx, cy, 0);
    glEnd();
    return;
  }
  // A plus sign of two bars; their thickness grows with the size, in whole
  // pixels, so that the bars stay crisp.
  const int32_t size = v.CrosshairSize > 0 ? v.CrosshairSize : CrossSize;
  const GLfloat half = static_cast<GLfloat>(size) / 2;
  const GLfloat thick = static_cast<GLfloat>(std::max(2, size / 8)) / 2;
  glBegin(GL_QUADS);
  Bar(cx, cy, half, thick);
  Bar(cx, cy, thick, half);
  glEnd();
}
