// SDL windows with an OpenGL context: the SDL backend's main window and the
// scripted backend's hidden window for GL tests both come from here.
#include "platform/SdlGL.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/ExePath.h"

namespace {

void SetGLAttributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Impostors are read back with their alpha, so the colour buffer needs it.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

} // namespace

bool SdlEnsureVideo(std::string& error) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // The process keeps the default signal behaviour: a test or a script that
  // sends SIGTERM expects the process to end, not a quit event nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Without a session bus libdbus would try to launch one (a daemon started
  // on our behalf, and a leak when that fails) only so that SDL can hold off
  // the screen saver. Go without it instead.
#ifndef _WIN32
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool SdlUnrequestedHeadless() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string name = driver;
  return name == "offscreen" || name == "dummy";
}

std::string SdlNoDisplayMessage() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // The command to copy names this program where it is, quoted for the shell
  // when it holds anything but plain path characters.
  std::string program = ExecutablePath();
  if (program.empty()) program = "vresk";
  if (program.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") !=
      std::string::npos) {
    std::string quoted = "'";
    for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    program = quoted + "'";
  }
  return std::string("no display: SDL found no X11 or Wayland display to open a window on "
                     "(DISPLAY and WAYLAND_DISPLAY are not usable here) and fell back to its \"") +
         (driver ? driver : "?") +
         "\" driver, which shows nothing. Start the game from a desktop session, or under a "
         "virtual X server: xvfb-run -a -s \"-screen 0 1920x1080x24\" " +
         program;
}

bool SdlCreateWindow(const TWindowDesc& desc, bool hidden, void** window, std::string& error) {
  *window = nullptr;
  if (!SdlEnsureVideo(error)) return false;
  // On X11 the visual is fixed when the window is made, so the pixel format
  // must be requested before SDL_CreateWindow.
  SetGLAttributes();
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  if (desc.Borderless) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* w = SDL_CreateWindow(desc.Caption.c_str(), desc.Bounds.Left, desc.Bounds.Top,
                                   desc.Bounds.Width > 0 ? desc.Bounds.Width : 1,
                                   desc.Bounds.Height > 0 ? desc.Bounds.Height : 1, flags);
  if (!w) {
    error = std::string("cannot create the window: ") + SDL_GetError();
    return false;
  }
  *window = w;
  return true;
}

bool SdlCreateContext(void* window, void** context, std::string& error) {
  *context = nullptr;
  if (!window) {
    error = "cannot create an OpenGL context: there is no window";
    return false;
  }
  auto* w = static_cast<SDL_Window*>(window);
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) {
    error = std::string("cannot create an OpenGL context (double-buffered RGBA with alpha "
                        "and depth): ") + SDL_GetError();
    return false;
  }
  if (SDL_GL_MakeCurrent(w, c) != 0) {
    error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
    SDL_GL_DeleteContext(c);
    return false;
  }
  *context = c;
  return true;
}

bool SdlCreateGLWindow(const TWindowDesc& desc, bool hidden, void** window, void** context,
                       std::string& error) {
  *context = nullptr;
  if (!SdlCreateWindow(desc, hidden, window, error)) return false;
  if (!SdlCreateContext(*window, context, error)) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(*window));
    *window = nullptr;
    return false;
  }
  return true;
}

void SdlDestroyGLWindow(void* window, void* context) {
  if (context) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  }
  if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void SdlSwapWindow(void* window) {
  if (window) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

void SdlSetWindowBounds(void* window, const TRect& bounds) {
  if (!window) return;
  auto* w = static_cast<SDL_Window*>(window);
  int oldW = 0, oldH = 0;
  SDL_GetWindowSize(w, &oldW, &oldH);
  SDL_SetWindowPosition(w, bounds.Left, bounds.Top);
  if (bounds.Width > 0 && bounds.Height > 0 && (bounds.Width != oldW || bounds.Height != oldH)) {
    SDL_SetWindowSize(w, bounds.Width, bounds.Height);
    // The GL drawable keeps its old size until the next buffer swap; swap once
    // now so that the first frame drawn after the resize covers the window.
    if (SDL_GL_GetCurrentWindow() == w) SDL_GL_SwapWindow(w);
  }
}

void* SdlGLProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

int32_t CurrentDrawableHeight() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window) return 0;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  return height;
}

void SdlSetSwapInterval(int interval) {
  // Xvfb offers no swap control and answers -1; the driver's default stays.
  SDL_GL_SetSwapInterval(interval);
}
