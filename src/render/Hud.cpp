// The overlay, drawn in window pixels over the 3D view (origin bottom left).
#include "render/Hud.h"

#include <string>

#include "state/GameState.h"
#include "platform/Platform.h"
#include "render/Crosshair.h"
#include "render/DrawHelpers.h"
#include "render/ImpostorBounds.h"
#include "render/ViewSettings.h"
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

  DrawCrosshair();

  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 0, 0, 1);
  BindForDrawing(TextureAt(InterfaceTextures, 1));
  DrawText(0, 0, std::to_string(PlayerHealth), HudTextSize(250));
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
  // would drop.
  const int32_t side = GunImpostorSize;
  TTexelBox box;
  GLint rect[4];
  bool scissor = false;
  if (!RenderShortcuts.LiteralFrame && RenderShortcuts.ScissorGunView && !GunModels.empty() && GunModels[0] &&
      GunPictureBox(*GunModels[0], GunFrame, static_cast<GLfloat>(BobOffset / 2000), side, box)) {
    GLfloat modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    scissor = QuadScissor(box, side, {-500, 0}, {500, 1000}, modelview, projection, ViewWidth, ViewHeight, rect);
  }
  if (scissor) {
    glScissor(rect[0], rect[1], rect[2], rect[3]);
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
  // Scaled about the same point: the glyph row keeps its place against the
  // view's middle.
  const int32_t lead = HudPixels(19 * static_cast<int32_t>(title.size()));
  DrawText(ViewWidth / 2 - lead, ViewHeight / 2, title, HudTextSize(200));
}

void DrawCornerText(const std::string& text) {
  // Top right, one glyph width and a few pixels clear of the edges; drawn in
  // the 2D state the overlay left.
  const int32_t width = HudPixels(19 * static_cast<int32_t>(text.size() + 1));
  glColor4f(1, 1, 0, 1);
  BindForDrawing(TextureAt(InterfaceTextures, 1));
  DrawText(ViewWidth - width - 8, ViewHeight - 8 - HudPixels(30), text, HudTextSize(100));
}

void DrawBannerText(const std::string& text) {
  // At size 200 a glyph is 38 pixels wide and the first starts one glyph
  // right of X: the line runs from X + 38 to X + 38 + 38 L (at the HUD scale).
  const int32_t length = static_cast<int32_t>(text.size());
  glColor4f(0.9f, 0.0f, 0.1f, 1.0f);
  BindForDrawing(TextureAt(InterfaceTextures, 1));
  DrawText(ViewWidth / 2 - HudPixels(38 + 19 * length), ViewHeight / 2 + HudPixels(80), text, HudTextSize(200));
}
