// The brightness pass: the picture as a texture, drawn over the window by a
// fragment program that looks each channel up in the curve's table. One pass
// of one quad; the table is a texture of 256 texels made again only when the
// brightness changes.
#include "render/Brightness.h"

#include <cmath>

namespace {

// The value is scaled onto the centres of the table's texels: k / 255 reads
// texel k exactly.
const char* const FragmentProgram =
    "uniform sampler2D Picture;\n"
    "uniform sampler2D Curve;\n"
    "void main() {\n"
    "  vec4 c = texture2D(Picture, gl_TexCoord[0].xy);\n"
    "  vec3 at = c.rgb * (255.0 / 256.0) + 0.5 / 256.0;\n"
    "  gl_FragColor = vec4(texture2D(Curve, vec2(at.r, 0.5)).r, texture2D(Curve, vec2(at.g, 0.5)).r,\n"
    "                      texture2D(Curve, vec2(at.b, 0.5)).r, c.a);\n"
    "}\n";

struct TPass {
  uint64_t Serial = 0; // the context the names below belong to
  bool Failed = false; // the program did not compile or link there
  GLuint Program = 0, Curve = 0;
  double CurveBrightness = 0;
};

TPass Pass;

GLuint MakeProgram() {
  const TShaderGL& gl = ShaderGL;
  const GLuint shader = gl.CreateShader(GL_FRAGMENT_SHADER);
  if (!shader) return 0;
  gl.ShaderSource(shader, 1, &FragmentProgram, nullptr);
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

// The program and the table's texture of this context, made on first use.
bool PassReady() {
  if (!ShaderGL.Complete || !FramebufferGL.Objects) return false;
  if (Pass.Serial != GLContextSerial) {
    Pass = {};
    Pass.Serial = GLContextSerial;
    Pass.Program = MakeProgram();
    Pass.Failed = Pass.Program == 0;
  }
  return !Pass.Failed;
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
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  Pass.CurveBrightness = brightness;
}

} // namespace

uint8_t BrightnessCurve(double brightness, int value) {
  return static_cast<uint8_t>(std::lround(255.0 * std::pow(value / 255.0, 1.0 / brightness)));
}

bool BrightnessPassUsable() { return PassReady(); }

bool DrawThroughBrightness(GLuint picture, int32_t width, int32_t height, double brightness) {
  if (!PassReady()) return false;
  const TShaderGL& gl = ShaderGL;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
  GLint unpack = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  gl.ActiveTexture(GL_TEXTURE1);
  if (!Pass.Curve || Pass.CurveBrightness != brightness) FillCurve(brightness);
  glBindTexture(GL_TEXTURE_2D, Pass.Curve);
  gl.ActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);

  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  gl.UseProgram(Pass.Program);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  gl.UseProgram(0);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  return true;
}
