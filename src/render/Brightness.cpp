// The brightness pass: one quad over the window whose fragment program looks
// each channel up in the curve's table, a texture of 256 texels made again
// only when the brightness changes. In place the program reads the pixel it
// replaces; from a texture it reads the picture's texel under it.
#include "render/Brightness.h"

#include <cmath>

#include "render/DrawHelpers.h"
#include "render/Shortcuts.h"

namespace {

// The value is scaled onto the centres of the table's texels: k / 255 reads
// texel k exactly.
#define VRESK_CURVE_LOOKUP                                                                                             \
  "uniform sampler2D Curve;\n"                                                                                         \
  "vec4 Bent(vec4 c) {\n"                                                                                              \
  "  vec3 at = c.rgb * (255.0 / 256.0) + 0.5 / 256.0;\n"                                                               \
  "  return vec4(texture2D(Curve, vec2(at.r, 0.5)).r, texture2D(Curve, vec2(at.g, 0.5)).r,\n"                          \
  "              texture2D(Curve, vec2(at.b, 0.5)).r, c.a);\n"                                                         \
  "}\n"

const char* const FromTextureProgram = VRESK_CURVE_LOOKUP
    "uniform sampler2D Picture;\n"
    "void main() { gl_FragColor = Bent(texture2D(Picture, gl_TexCoord[0].xy)); }\n";

const char* const InPlaceProgram = "#extension GL_EXT_shader_framebuffer_fetch : require\n" VRESK_CURVE_LOOKUP
                                   "void main() { gl_FragColor = Bent(gl_LastFragData[0]); }\n";

#undef VRESK_CURVE_LOOKUP

struct TPass {
  uint64_t Serial = 0;                 // the context the names below belong to
  GLuint FromTexture = 0, InPlace = 0; // 0: not compiled there
  GLuint Curve = 0;
  double CurveBrightness = 0;
};

TPass Pass;

GLuint MakeProgram(const char* source) {
  const TShaderGL& gl = ShaderGL;
  const GLuint shader = gl.CreateShader(GL_FRAGMENT_SHADER);
  if (!shader) return 0;
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    gl.DeleteShader(shader);
    return 0;
  }
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, shader);
  gl.LinkProgram(program);
  gl.DeleteShader(shader); // freed with the program
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) return 0;
  gl.UseProgram(program);
  gl.Uniform1i(gl.GetUniformLocation(program, "Picture"), 0);
  gl.Uniform1i(gl.GetUniformLocation(program, "Curve"), 1);
  gl.UseProgram(0);
  return program;
}

// The programs of this context, compiled on first use.
const TPass& PassReady() {
  if (Pass.Serial != GLContextSerial) {
    Pass = {};
    Pass.Serial = GLContextSerial;
    if (ShaderGL.Complete) {
      if (FramebufferGL.Objects) Pass.FromTexture = MakeProgram(FromTextureProgram);
      if (HasGLExtension("GL_EXT_shader_framebuffer_fetch")) Pass.InPlace = MakeProgram(InPlaceProgram);
    }
  }
  return Pass;
}

void FillCurve(double brightness) {
  uint8_t texels[256 * 4];
  for (int k = 0; k < 256; ++k) {
    const uint8_t v = BrightnessCurve(brightness, k);
    texels[4 * k] = texels[4 * k + 1] = texels[4 * k + 2] = v;
    texels[4 * k + 3] = 255;
  }
  if (!Pass.Curve) glGenTextures(1, &Pass.Curve);
  glBindTexture(GL_TEXTURE_2D, Pass.Curve);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint unpack = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  Pass.CurveBrightness = brightness;
}

// One quad over a viewport of width x height with the program, the curve on
// texture unit 1 and the picture (or nothing) on unit 0; every state it
// touches is put back.
void CurvePass(GLuint program, GLuint picture, int32_t width, int32_t height, double brightness) {
  const TShaderGL& gl = ShaderGL;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
  gl.ActiveTexture(GL_TEXTURE1);
  if (!Pass.Curve || Pass.CurveBrightness != brightness) FillCurve(brightness);
  glBindTexture(GL_TEXTURE_2D, Pass.Curve);
  gl.ActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture);

  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, width, height);
  gl.UseProgram(program);
  DrawWholeViewportQuad();
  gl.UseProgram(0);
  glPopAttrib();
}

} // namespace

uint8_t BrightnessCurve(double brightness, int value) {
  return static_cast<uint8_t>(std::lround(255.0 * std::pow(value / 255.0, 1.0 / brightness)));
}

bool BrightnessInPlaceUsable() { return RenderShortcuts.BrightnessInPlace && PassReady().InPlace != 0; }
bool BrightnessFromTextureUsable() { return PassReady().FromTexture != 0; }

bool ApplyBrightnessInPlace(int32_t width, int32_t height, double brightness) {
  if (!BrightnessInPlaceUsable()) return false;
  CurvePass(Pass.InPlace, 0, width, height, brightness);
  return true;
}

bool DrawThroughBrightness(GLuint picture, int32_t width, int32_t height, double brightness) {
  if (!BrightnessFromTextureUsable()) return false;
  CurvePass(Pass.FromTexture, picture, width, height, brightness);
  return true;
}
