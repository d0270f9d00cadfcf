// The framebuffers of the render scale and of the brightness pass, made when
// first needed and again when the window's size or the context changes.
#include "render/ScaledView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "render/Brightness.h"
#include "render/ViewSettings.h"

namespace {

struct TTarget {
  uint64_t Serial = 0; // the context the names belong to
  int32_t Width = 0, Height = 0;
  GLuint Framebuffer = 0, Depth = 0;
  GLuint Colour = 0; // a texture for the picture, a renderbuffer for the scaled view
  bool Texture = false;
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
    if (t.Colour && t.Texture) glDeleteTextures(1, &t.Colour);
    if (t.Colour && !t.Texture) gl.DeleteRenderbuffers(1, &t.Colour);
  }
  t = {};
}

bool Ready(TTarget& t, int32_t width, int32_t height, bool texture) {
  const TFramebufferGL& gl = FramebufferGL;
  if (!gl.Objects || width <= 0 || height <= 0) return false;
  if (t.Framebuffer && t.Serial == GLContextSerial && t.Width == width && t.Height == height) return true;
  Free(t);
  GLint largest = 0;
  glGetIntegerv(texture ? GL_MAX_TEXTURE_SIZE : GL_MAX_RENDERBUFFER_SIZE, &largest);
  if (width > largest || height > largest) return false;
  t.Serial = GLContextSerial;
  t.Width = width;
  t.Height = height;
  t.Texture = texture;
  gl.GenFramebuffers(1, &t.Framebuffer);
  gl.GenRenderbuffers(1, &t.Depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, t.Depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, t.Framebuffer);
  if (texture) {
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
  } else {
    gl.GenRenderbuffers(1, &t.Colour);
    gl.BindRenderbuffer(GL_RENDERBUFFER, t.Colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.Colour);
  }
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

} // namespace

int32_t ScaledSide(int32_t side, double scale) {
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(static_cast<double>(side) * scale)));
}

void BeginMainViewTarget(int32_t& width, int32_t& height) {
  width = ViewWidth;
  height = ViewHeight;
  ScaledBound = PictureBound = BrightenInPlace = false;
  const TViewSettings& v = ViewSettings;
  if (v.Brightness != 1) {
    BrightenInPlace = BrightnessInPlaceUsable();
    PictureBound = !BrightenInPlace && BrightnessFromTextureUsable() && Ready(Picture, ViewWidth, ViewHeight, true);
    if (!BrightenInPlace && !PictureBound)
      Unavailable(BrightnessSaid, "the brightness needs OpenGL 2.0 and framebuffer objects, which this driver "
                                  "does not give; the picture is shown as it is");
  }
  if (v.RenderScale < 1) {
    const int32_t w = ScaledSide(ViewWidth, v.RenderScale), h = ScaledSide(ViewHeight, v.RenderScale);
    ScaledBound = Ready(Scaled, w, h, false);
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
  const TFramebufferGL& gl = FramebufferGL;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, Scaled.Framebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, PictureFramebuffer());
  gl.BlitFramebuffer(0, 0, Scaled.Width, Scaled.Height, 0, 0, ViewWidth, ViewHeight, GL_COLOR_BUFFER_BIT,
                     ViewSettings.RenderScaleLinear ? GL_LINEAR : GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, PictureFramebuffer());
  glViewport(0, 0, ViewWidth, ViewHeight);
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
  // The pass failed after all: the picture as it is.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, Picture.Framebuffer);
  gl.BlitFramebuffer(0, 0, Picture.Width, Picture.Height, 0, 0, Picture.Width, Picture.Height, GL_COLOR_BUFFER_BIT,
                     GL_NEAREST);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}
