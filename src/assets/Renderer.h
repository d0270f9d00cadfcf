// The GL context of the main window, the fixed render state, and the GL entry
// points beyond version 1.1, loaded at run time. InitGame sets them up once,
// before anything touches GL; the drawing stages use the entry points.
#pragma once

#include "assets/GLHeaders.h"

using TMultiTexCoord2f = void (*)(GLenum target, GLfloat s, GLfloat t);
extern TMultiTexCoord2f MultiTexCoord2f; // glMultiTexCoord2f

// Framebuffer objects, the clip origin and fences, which the deferred
// impostor passes need and nothing else does. Complete only when the context
// claims all three features and hands out every entry point; otherwise the
// passes go without them.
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
  PFNGLCLIPCONTROLPROC ClipControl = nullptr;
  PFNGLFENCESYNCPROC FenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
  PFNGLDELETESYNCPROC DeleteSync = nullptr;
  bool Complete = false;
};
extern TFramebufferGL FramebufferGL;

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
