// The overlay, drawn in window pixels over the 3D view (origin bottom left).
#include "render/Hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "state/GameState.h"
#include "platform/Platform.h"
#include "render/DrawHelpers.h"
#include "render/World.h"

namespace {

constexpr double FontCellWidth = 19.0 / 2000.0; // 19-pixel cells on a 2000-pixel row

// Opacity of an element shown until the tick Until, fading over its last
// second (above 1 before that); false once Until has passed. The ticks are
// compared modulo 2^32, so the flash and the title keep working after the
// millisecond counter passes 2^31 (24.8 days of uptime) or wraps. Two values
// are never shown: the start value 0 ("no flash yet"), and a lead longer than
// the longest that play sets (death: 5 s), which is an old tick seen from a
// clock that has gone round.
constexpr int32_t MaxFadeLeadMs = 5000;

bool FadeAlpha(int32_t Until, GLfloat& alpha) {
  if (Until == 0) return false;
  int32_t left = TickDiff(static_cast<uint32_t>(Until), GetTickCount());
  if (left <= 0 || left > MaxFadeLeadMs) return false;
  left = TickDiff(static_cast<uint32_t>(Until), GetTickCount());
  alpha = static_cast<GLfloat>(static_cast<double>(left) / 1000.0);
  return true;
}

// The weapon pass's camera and placement (render/Impostors.cpp): a square
// view of 50 degrees whose near plane lies 0.1 before the eye, the weapon
// lifted by 0.05, turned side on and lowered by the bob.
constexpr double GunFieldOfView = 50, GunNearPlane = 0.1;

// Columns and rows [X0, X1) x [Y0, Y1) of a picture, counted from its
// bottom left.
struct TTexelBox {
  int32_t X0, Y0, X1, Y1;
};

// The texels of the weapon's picture that its model can cover: the box round
// every triangle's part before the near plane as the weapon pass projects
// it, widened by two texels, far beyond the rounding of the driver's
// single-precision transform. Every other texel keeps the pass's clear,
// alpha 0, which the alpha test drops. The triangles are cut at half the
// near plane's distance, which keeps more of each than the driver does.
// False when there is no weapon model to bound.
bool GunPictureBox(int32_t side, TTexelBox& box) {
  if (GunModels.empty() || !GunModels[0]) return false;
  const TObjekt& model = *GunModels[0];
  if (model.Frames.empty()) return false;
  const auto& vertices = model.Frames[static_cast<size_t>(std::clamp(GunFrame, 0, model.FrameCount() - 1))];
  const double f = 1 / std::tan(GunFieldOfView / 2 * 3.14159265358979323846 / 180);
  const double bob = static_cast<GLfloat>(BobOffset / 2000);
  constexpr double cut = GunNearPlane / 2;
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  // Eye coordinates: turned by -90 degrees about +Y, (x, y, z) -> (-z, y, x),
  // then lifted; w is the distance in front of the eye.
  struct TEye {
    double X, Y, W;
  };
  const auto eye = [&](const TGLVectord3& v) {
    return TEye{-static_cast<double>(static_cast<GLfloat>(v.Z)), static_cast<GLfloat>(v.Y) + bob + 0.05,
                -static_cast<double>(static_cast<GLfloat>(v.X))};
  };
  const auto add = [&](const TEye& p) {
    lo[0] = std::fmin(lo[0], f * p.X / p.W);
    hi[0] = std::fmax(hi[0], f * p.X / p.W);
    lo[1] = std::fmin(lo[1], f * p.Y / p.W);
    hi[1] = std::fmax(hi[1], f * p.Y / p.W);
  };
  const size_t vertexCount = vertices.size(), texCoordCount = model.TexCoords.size();
  for (const TFace& face : model.Faces) {
    const int32_t v[3] = {face.V0, face.V1, face.V2};
    const int32_t t[3] = {face.T0, face.T1, face.T2};
    bool inside = true;
    for (int k = 0; k < 3; ++k)
      inside = inside && static_cast<uint32_t>(v[k]) < vertexCount && static_cast<uint32_t>(t[k]) < texCoordCount;
    if (!inside) continue;
    TEye p[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = eye(vertices[static_cast<size_t>(v[k])]);
      if (!std::isfinite(p[k].X) || !std::isfinite(p[k].Y) || !std::isfinite(p[k].W)) return false;
    }
    // The corners before the cut, and where the edges cross it.
    for (int k = 0; k < 3; ++k) {
      const TEye& a = p[k];
      const TEye& b = p[(k + 1) % 3];
      if (a.W >= cut) add(a);
      if ((a.W < cut) != (b.W < cut)) {
        const double s = (cut - a.W) / (b.W - a.W);
        add({a.X + s * (b.X - a.X), a.Y + s * (b.Y - a.Y), cut});
      }
    }
  }
  if (!(lo[0] <= hi[0] && lo[1] <= hi[1])) {
    box = {0, 0, 0, 0};
    return true;
  }
  const auto texel = [side](double ndc, double widen) {
    return std::clamp((ndc + 1) / 2 * side + widen, 0.0, static_cast<double>(side));
  };
  box.X0 = static_cast<int32_t>(std::floor(texel(lo[0], -2)));
  box.X1 = static_cast<int32_t>(std::ceil(texel(hi[0], 2)));
  box.Y0 = static_cast<int32_t>(std::floor(texel(lo[1], -2)));
  box.Y1 = static_cast<int32_t>(std::ceil(texel(hi[1], 2)));
  return true;
}

} // namespace

int32_t FontCell(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return 26 + (c - 'A');
  if (c >= '0' && c <= '9') return 52 + (c - '0');
  switch (c) {
  case '+': return 62;
  case '-': return 63;
  case '.': return 64;
  case ':': return 66;
  case '=': return 67;
  case '_': return 68;
  case ';': return 69;
  case '!': return 70;
  case '?': return 71;
  case '/': return 72;
  case ' ': return 80;
  default: return 0;
  }
}

void DrawText(int32_t X, int32_t Y, const std::string& Text, int32_t Size) {
  glPushMatrix();
  glTranslatef(static_cast<GLfloat>(X), static_cast<GLfloat>(Y), 0);
  const GLfloat s = static_cast<GLfloat>(Size / 100.0);
  glScalef(s, s, s);
  glBegin(GL_QUADS);
  for (size_t index = 0; index < Text.size(); ++index) {
    const double n = FontCell(static_cast<unsigned char>(Text[index]));
    const GLfloat s0 = static_cast<GLfloat>(n * FontCellWidth);
    const GLfloat s1 = static_cast<GLfloat>((n + 1) * FontCellWidth);
    // Positions count from 1: the first glyph sits one glyph width right of X.
    const GLfloat x0 = static_cast<GLfloat>((index + 1) * 19);
    const GLfloat x1 = static_cast<GLfloat>((index + 2) * 19);
    glTexCoord2f(s0, 0);
    glVertex3f(x0, 0, 0);
    glTexCoord2f(s1, 0);
    glVertex3f(x1, 0, 0);
    glTexCoord2f(s1, 1);
    glVertex3f(x1, 30, 0);
    glTexCoord2f(s0, 1);
    glVertex3f(x0, 30, 0);
  }
  glEnd();
  glPopMatrix();
}

void DrawHud() {
  glDisable(GL_DEPTH_TEST);
  glLoadIdentity(); // the modelview matrix; the next frame's impostors rely on it
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, ViewWidth, 0, ViewHeight, 0.1, 20.0);
  glTranslatef(0, 0, -1);

  glDisable(GL_TEXTURE_2D);
  glColor3f(0, 0, 0);
  glPointSize(2.0f);
  glBegin(GL_POINTS);
  glVertex3f(static_cast<GLfloat>(ViewWidth * 0.5), static_cast<GLfloat>(ViewHeight * 0.5), 0);
  glEnd();

  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 0, 0, 1);
  BindForDrawing(TextureAt(InterfaceTextures, 1));
  DrawText(0, 0, std::to_string(PlayerHealth), 250);
}

void DrawGunImpostor() {
  glPushMatrix();
  glTranslatef(static_cast<GLfloat>(ViewWidth / 2), 0, 0);
  const GLfloat s = static_cast<GLfloat>(static_cast<double>(ViewHeight) / 1080.0);
  glScalef(s, s, s);
  SetPieceColor(PlayerFloorIndex);
  BindForDrawing(TextureAt(GunImpostor, 0));
  // Only the part of the square that can show the weapon is rasterised: the
  // scissor leaves out fragments on texels of alpha 0, which the alpha test
  // would drop. With nearest magnification a fragment shows the texel under
  // its centre; two pixels more on each side cover the rounding of the
  // texture coordinates and, on a view too small to magnify, the linear
  // filter's neighbours.
  TTexelBox box;
  const int32_t side = GunImpostorSize;
  const bool scissor = !RenderShortcuts.LiteralFrame && RenderShortcuts.ScissorGunView && side > 0 &&
                       GunPictureBox(side, box);
  if (scissor) {
    const double left = ViewWidth / 2 - 500 * static_cast<double>(s), unit = 1000 * static_cast<double>(s) / side;
    const double x0 = std::floor(left + box.X0 * unit) - 2, x1 = std::ceil(left + box.X1 * unit) + 2;
    const double y0 = std::floor(box.Y0 * unit) - 2, y1 = std::ceil(box.Y1 * unit) + 2;
    const auto pixel = [](double v) { return static_cast<GLint>(std::clamp(v, 0.0, 65536.0)); };
    glScissor(pixel(x0), pixel(y0), std::max(0, pixel(x1) - pixel(x0)), std::max(0, pixel(y1) - pixel(y0)));
    glEnable(GL_SCISSOR_TEST);
  }
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-500, 0, 0);
  glTexCoord2f(1, 0);
  glVertex3f(500, 0, 0);
  glTexCoord2f(1, 1);
  glVertex3f(500, 1000, 0);
  glTexCoord2f(0, 1);
  glVertex3f(-500, 1000, 0);
  glEnd();
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glPopMatrix();
}

void DrawDamageOverlay() {
  GLfloat alpha = 0;
  if (!FadeAlpha(DamageFlashUntil, alpha)) return;
  glColor4f(1, 1, 1, alpha);
  BindForDrawing(TextureAt(InterfaceTextures, 0));
  const GLfloat w = static_cast<GLfloat>(ViewWidth), h = static_cast<GLfloat>(ViewHeight);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(0, 0, 0);
  glTexCoord2f(1, 0);
  glVertex3f(w, 0, 0);
  glTexCoord2f(1, 1);
  glVertex3f(w, h, 0);
  glTexCoord2f(0, 1);
  glVertex3f(0, h, 0);
  glEnd();
}

void DrawMapTitle() {
  GLfloat alpha = 0;
  if (!FadeAlpha(TitleUntil, alpha)) return;
  glColor4f(0.9f, 0.0f, 0.1f, alpha);
  BindForDrawing(TextureAt(InterfaceTextures, 1));
  const std::string title = MapTitle;
  DrawText(ViewWidth / 2 - 19 * static_cast<int32_t>(title.size()), ViewHeight / 2, title, 200);
}

void DrawCornerText(const std::string& text) {
  // Top right, one glyph width and a few pixels clear of the edges; drawn in
  // the 2D state the overlay left.
  const int32_t width = 19 * static_cast<int32_t>(text.size() + 1);
  glColor4f(1, 1, 0, 1);
  BindForDrawing(TextureAt(InterfaceTextures, 1));
  DrawText(ViewWidth - width - 8, ViewHeight - 38, text, 100);
}
