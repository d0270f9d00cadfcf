// The framebuffers of the render scale and of the brightness pass, made when
// first needed and again when the window's size or the context changes.
#include "render/ScaledView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "render/Brightness.h"
#include "render/DrawHelpers.h"
#include "render/ViewSettings.h"

namespace {

// A framebuffer object with a colour texture and a depth renderbuffer.
struct TTarget {
  uint64_t Serial = 0; // the context the names belong to
  int32_t Width = 0, Height = 0;
  GLuint Framebuffer = 0, Colour = 0, Depth = 0;
};

TTarget Scaled, Picture;
bool ScaledBound = false, PictureBound = false;
bool BrightenInPlace = false; // FinishPicture applies the curve to the back buffer

void Free(TTarget& t) {
  const TFramebufferGL& gl = FramebufferGL;
  // Names of an earlier context are forgotten, not freed: they are not this
  // context's.
  if (t.Serial == GLContextSerial) {
    if (t.Framebuffer) gl.DeleteFramebuffers(1, &t.Framebuffer);
    if (t.Depth) gl.DeleteRenderbuffers(1, &t.Depth);
    if (t.Colour) glDeleteTextures(1, &t.Colour);
  }
  t = {};
}

// The colour texture drawn over the whole viewport with the filter, by the
// fixed stages, texels as they are (GL_REPLACE: a software rasteriser spends
// a third less on it than on multiplying by white), every state put back.
void DrawOverViewport(GLuint texture, bool linear) {
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  DrawWholeViewportQuad();
  glPopAttrib();
}

bool Ready(TTarget& t, int32_t width, int32_t height) {
  const TFramebufferGL& gl = FramebufferGL;
  if (!gl.Objects || width <= 0 || height <= 0) return false;
  if (t.Framebuffer && t.Serial == GLContextSerial && t.Width == width && t.Height == height) return true;
  Free(t);
  GLint largest = 0, largestBuffer = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largestBuffer);
  if (width > std::min(largest, largestBuffer) || height > std::min(largest, largestBuffer)) return false;
  t.Serial = GLContextSerial;
  t.Width = width;
  t.Height = height;
  gl.GenFramebuffers(1, &t.Framebuffer);
  gl.GenRenderbuffers(1, &t.Depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, t.Depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, t.Framebuffer);
  glPushAttrib(GL_TEXTURE_BIT);
  glGenTextures(1, &t.Colour);
  glBindTexture(GL_TEXTURE_2D, t.Colour);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glPopAttrib();
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.Colour, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.Depth);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  if (!complete) Free(t);
  return complete;
}

// Said once per run, on the terminal: the game goes on without the setting.
void Unavailable(bool& said, const char* what) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "vresk: %s\n", what);
  std::fflush(stderr);
}

bool ScaleSaid = false, BrightnessSaid = false;

GLuint PictureFramebuffer() { return PictureBound ? Picture.Framebuffer : 0; }

// A side of the scaled main view: the window's times the render scale,
// rounded, at least 1.
int32_t ScaledSide(int32_t side, double scale) {
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(static_cast<double>(side) * scale)));
}

} // namespace

void BeginMainViewTarget(int32_t& width, int32_t& height) {
  width = ViewWidth;
  height = ViewHeight;
  ScaledBound = PictureBound = BrightenInPlace = false;
  if (ViewWidth <= 0 || ViewHeight <= 0) return; // nothing to scale or bend
  const TViewSettings& v = ViewSettings;
  if (v.Brightness != 1) {
    BrightenInPlace = BrightnessInPlaceUsable();
    PictureBound = !BrightenInPlace && BrightnessFromTextureUsable() && Ready(Picture, ViewWidth, ViewHeight);
    if (!BrightenInPlace && !PictureBound)
      Unavailable(BrightnessSaid, "the brightness needs OpenGL 2.0 and framebuffer objects, which this driver "
                                  "does not give; the picture is shown as it is");
  }
  if (v.RenderScale < 1) {
    const int32_t w = ScaledSide(ViewWidth, v.RenderScale), h = ScaledSide(ViewHeight, v.RenderScale);
    ScaledBound = Ready(Scaled, w, h);
    if (ScaledBound) {
      FramebufferGL.BindFramebuffer(GL_FRAMEBUFFER, Scaled.Framebuffer);
      width = w;
      height = h;
      return;
    }
    Unavailable(ScaleSaid, "the render scale needs framebuffer objects, which this OpenGL driver does not "
                           "give; the view is drawn at the window's size");
  }
  if (PictureBound) FramebufferGL.BindFramebuffer(GL_FRAMEBUFFER, Picture.Framebuffer);
}

void EndMainViewTarget() {
  if (!ScaledBound) return;
  ScaledBound = false;
  // A quad of the fixed stages rather than a blit: the same pixels, and a
  // software rasteriser spends about as much on either.
  FramebufferGL.BindFramebuffer(GL_FRAMEBUFFER, PictureFramebuffer());
  glViewport(0, 0, ViewWidth, ViewHeight);
  DrawOverViewport(Scaled.Colour, ViewSettings.RenderScaleLinear);
}

void FinishPicture() {
  if (BrightenInPlace) {
    BrightenInPlace = false;
    ApplyBrightnessInPlace(ViewWidth, ViewHeight, ViewSettings.Brightness);
    return;
  }
  if (!PictureBound) return;
  PictureBound = false;
  const TFramebufferGL& gl = FramebufferGL;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (DrawThroughBrightness(Picture.Colour, Picture.Width, Picture.Height, ViewSettings.Brightness)) return;
  // The pass was usable when the frame began; should it fail all the same,
  // the picture as it is.
  glPushAttrib(GL_VIEWPORT_BIT);
  glViewport(0, 0, Picture.Width, Picture.Height);
  DrawOverViewport(Picture.Colour, false);
  glPopAttrib();
}
