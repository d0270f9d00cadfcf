// The GL context of the main window, the fixed render state, and the GL entry
// points beyond version 1.1, loaded at run time. InitGame sets them up once,
// before anything touches GL; the drawing stages use the entry points.
#pragma once

#include <cstdint>

#include "assets/GLHeaders.h"

using TMultiTexCoord2f = void (*)(GLenum target, GLfloat s, GLfloat t);
extern TMultiTexCoord2f MultiTexCoord2f; // glMultiTexCoord2f

// Framebuffer objects, the clip origin and fences. The deferred impostor
// passes need all three: Complete only when the context claims all three
// features and hands out every entry point; otherwise the passes go without
// them. The render scale and the brightness pass need the framebuffer objects
// alone (Objects).
struct TFramebufferGL {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLISFRAMEBUFFERPROC IsFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCLIPCONTROLPROC ClipControl = nullptr;
  PFNGLFENCESYNCPROC FenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
  PFNGLDELETESYNCPROC DeleteSync = nullptr;
  bool Objects = false;
  bool Complete = false;
};
extern TFramebufferGL FramebufferGL;

// The programmable fragment stage (OpenGL 2.0), which the brightness pass
// needs and nothing else does; Complete as above.
struct TShaderGL {
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLISPROGRAMPROC IsProgram = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  bool Complete = false;
};
extern TShaderGL ShaderGL;

// Counts the contexts the entry points were loaded from: GL objects a stage
// keeps between frames belong to the context of the serial they were made
// under (a name alone may be taken again by a later context).
extern uint64_t GLContextSerial;

// Gives the main window its context (the window exists already), loads the
// entry points and applies the initial render state. Throws when no usable
// context can be had.
void InitRenderer();
// The fixed render state every drawing stage relies on. Part of
// InitRenderer; GL tests call it on their own context.
void ApplyInitialRenderState();
// Moves and sizes the main window over the whole screen, also without GL.
void FitWindowToScreen();
// Whether the current context lists the extension (a whole name).
bool HasGLExtension(const char* name);
// Loads the entry points beyond GL 1.1 from the current context; throws when
// multitexturing is missing (the framebuffer ones are optional). InitRenderer
// calls it; GL tests with their own context too.
void LoadGLEntryPoints();
