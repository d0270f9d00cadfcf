// The GL context of the main window, the render state every stage starts
// from, and the entry points beyond GL 1.1. InitGame calls InitRenderer and
// FitWindowToScreen once, before anything touches GL.
#include "assets/Renderer.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "assets/ShellHooks.h"
#include "platform/Forms.h"

TMultiTexCoord2f MultiTexCoord2f = nullptr;
TFramebufferGL FramebufferGL;

namespace {

template <class TFunction>
void LoadEntry(TFunction& f, const char* name) {
  f = reinterpret_cast<TFunction>(PlatformBackend().GLProcAddress(name));
}

TFramebufferGL LoadFramebufferGL() {
  TFramebufferGL g;
  if (!HasGLExtension("GL_ARB_framebuffer_object") || !HasGLExtension("GL_ARB_clip_control") ||
      !HasGLExtension("GL_ARB_sync"))
    return g;
  LoadEntry(g.GenFramebuffers, "glGenFramebuffers");
  LoadEntry(g.DeleteFramebuffers, "glDeleteFramebuffers");
  LoadEntry(g.BindFramebuffer, "glBindFramebuffer");
  LoadEntry(g.IsFramebuffer, "glIsFramebuffer");
  LoadEntry(g.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  LoadEntry(g.CheckFramebufferStatus, "glCheckFramebufferStatus");
  LoadEntry(g.GenRenderbuffers, "glGenRenderbuffers");
  LoadEntry(g.DeleteRenderbuffers, "glDeleteRenderbuffers");
  LoadEntry(g.BindRenderbuffer, "glBindRenderbuffer");
  LoadEntry(g.RenderbufferStorage, "glRenderbufferStorage");
  LoadEntry(g.ClipControl, "glClipControl");
  LoadEntry(g.FenceSync, "glFenceSync");
  LoadEntry(g.ClientWaitSync, "glClientWaitSync");
  LoadEntry(g.DeleteSync, "glDeleteSync");
  g.Complete = g.GenFramebuffers && g.DeleteFramebuffers && g.BindFramebuffer && g.IsFramebuffer &&
               g.FramebufferRenderbuffer && g.CheckFramebufferStatus && g.GenRenderbuffers && g.DeleteRenderbuffers &&
               g.BindRenderbuffer && g.RenderbufferStorage && g.ClipControl && g.FenceSync && g.ClientWaitSync &&
               g.DeleteSync;
  return g;
}

bool HasGLVersion(int wantMajor, int wantMinor) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
  return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

} // namespace

bool HasGLExtension(const char* name) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!list) return false;
  size_t length = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
    if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
  return false;
}

void LoadGLEntryPoints() {
  // GLX hands out an address for any name, so the entry point counts only
  // when the context also claims the feature.
  void* address = nullptr;
  if (HasGLVersion(1, 3))
    address = PlatformBackend().GLProcAddress("glMultiTexCoord2f");
  if (!address && HasGLExtension("GL_ARB_multitexture"))
    address = PlatformBackend().GLProcAddress("glMultiTexCoord2fARB");
  if (!address) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    throw std::runtime_error(std::string("the OpenGL driver lacks multitexturing "
                                         "(glMultiTexCoord2f); OpenGL version: ") +
                             (version ? version : "unknown"));
  }
  MultiTexCoord2f = reinterpret_cast<TMultiTexCoord2f>(address);
  FramebufferGL = LoadFramebufferGL();
}

void ApplyInitialRenderState() {
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glShadeModel(GL_SMOOTH);
  glDepthFunc(GL_LEQUAL);
  PlatformBackend().SetSwapInterval(0);
  glAlphaFunc(GL_GREATER, 0.01f);
  glEnable(GL_ALPHA_TEST);
}

void InitRenderer() {
  std::string error;
  if (!PlatformBackend().CreateGLContext(error))
    throw std::runtime_error("cannot set up OpenGL for the window: " + error);
  if (ShellHooks.Window) {
    // The backend owns the window and its context; the form's fields record
    // that both exist, for code that asks.
    *ShellHooks.DeviceContext = ShellHooks.Window->Handle();
    *ShellHooks.RenderContext = &PlatformBackend();
  }
  LoadGLEntryPoints();
  ApplyInitialRenderState();
}

void FitWindowToScreen() {
  // Each assignment moves or resizes the window at once; the platform brings
  // the GL drawable to the new size, so the first frame covers the screen.
  TForm& window = *ShellHooks.Window;
  window.SetWidth(Screen.Width());
  window.SetHeight(Screen.Height());
  window.SetTop(0);
  window.SetLeft(0);
}
