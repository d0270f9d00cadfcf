// The game's platform backend over SDL2: clock, keys, cursor, the one main
// window with its GL context, events and the error dialog. TApplication
// installs it at start-up; nothing else includes SDL.
#include <SDL.h>

#include <array>
#include <ctime>

#include "platform/SdlGL.h"
#include "platform/Win32.h"

namespace {

// Virtual-key code of an SDL key, as the form's key-down handler receives it.
// Keys without a code of their own still arrive (as 0): the handler runs its
// checks for every key-down.
int VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  switch (key) {
  case SDLK_BACKSPACE: return 8;
  case SDLK_TAB: return 9;
  case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
  case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
  case SDLK_LCTRL: case SDLK_RCTRL: return 17;
  case SDLK_LALT: case SDLK_RALT: return 18;
  case SDLK_PAUSE: return 19;
  case SDLK_CAPSLOCK: return 20;
  case SDLK_ESCAPE: return VK_ESCAPE;
  case SDLK_SPACE: return VK_SPACE;
  case SDLK_PAGEUP: return 33;
  case SDLK_PAGEDOWN: return 34;
  case SDLK_END: return 35;
  case SDLK_HOME: return 36;
  case SDLK_LEFT: return 37;
  case SDLK_UP: return 38;
  case SDLK_RIGHT: return 39;
  case SDLK_DOWN: return 40;
  case SDLK_INSERT: return 45;
  case SDLK_DELETE: return 46;
  default: return 0;
  }
}

class TSdlPlatform : public TPlatformBackend {
public:
  // The window, its context and SDL end with the process. Tearing them down
  // at exit would only unload the GL driver, whose remaining allocations
  // then show up as leaks in sanitizer runs.
  ~TSdlPlatform() override = default;

  uint32_t TickCount() override {
    // Milliseconds since boot, as the system tick: not zero at program start,
    // and wrapping at 2^32 like the tick the game was made for.
#ifdef _WIN32
    return SystemTickCount();
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
#endif
  }

  int64_t Counter() override { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }
  int64_t CounterFrequency() override { return static_cast<int64_t>(SDL_GetPerformanceFrequency()); }

  // The state of a key as of the last event taken from the queue, so that a
  // key-down handler sees the key it was called for as held even when its
  // release is already queued behind it.
  bool KeyHeld(int vk) override {
    switch (vk) {
    // A click that began and ended within one turn of the event queue still
    // counts as held in the frame after it: the button is polled once per
    // frame, and at a low frame rate most clicks are shorter than a frame.
    case VK_LBUTTON: return LeftButton || ClickedThisPump;
    case VK_SHIFT: return Held[SDL_SCANCODE_LSHIFT] || Held[SDL_SCANCODE_RSHIFT];
    case VK_ESCAPE: return Held[SDL_SCANCODE_ESCAPE];
    case VK_SPACE: return Held[SDL_SCANCODE_SPACE];
    default: break;
    }
    if (vk >= 'A' && vk <= 'Z') {
      SDL_Scancode sc = SDL_GetScancodeFromKey(SDLK_a + (vk - 'A'));
      if (sc == SDL_SCANCODE_UNKNOWN) sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
      return Held[sc];
    }
    return false;
  }

  TPoint CursorPos() override {
    if (!VideoReady()) return {};
    if (RelativeMouse) {
      SDL_PumpEvents();
      int dx = 0, dy = 0;
      SDL_GetRelativeMouseState(&dx, &dy);
      Virtual.X += dx;
      Virtual.Y += dy;
      return Virtual;
    }
    // SDL's own mouse state follows the motion events it has read, also those
    // of a warp or of a pointer moved from outside; pumping brings it up to
    // date. The global query can lag behind such moves.
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    int wx = 0, wy = 0;
    if (Window) SDL_GetWindowPosition(static_cast<SDL_Window*>(Window), &wx, &wy);
    return {x + wx, y + wy};
  }

  void SetCursorPos(int32_t x, int32_t y) override {
    if (!VideoReady()) return;
    if (!RelativeMouse && SDL_WarpMouseGlobal(x, y) == 0) return;
    // No warping here (some Wayland sessions): the cursor becomes a virtual
    // one moved by relative motion, in the same pixels.
    if (!RelativeMouse) {
      RelativeMouse = true;
      SDL_SetRelativeMouseMode(SDL_TRUE);
      SDL_GetRelativeMouseState(nullptr, nullptr);
    }
    Virtual = {x, y};
  }

  void SetCursorVisible(bool visible) override {
    if (VideoReady()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  TPoint ScreenSize() override {
    SDL_Rect r{};
    if (!VideoReady() || SDL_GetDisplayBounds(0, &r) != 0) return {};
    return {r.w, r.h};
  }

  bool CreateMainWindow(const TWindowDesc& desc, std::string& error) override {
    if (Window) {
      error = "the main window exists already";
      return false;
    }
    // Without a display SDL falls back to a driver that draws nowhere: the
    // game would run unseen for ever. Stop unless somebody asked for it.
    if (!SdlEnsureVideo(error)) return false;
    if (SdlUnrequestedHeadless()) {
      error = SdlNoDisplayMessage();
      return false;
    }
    return SdlCreateWindow(desc, true, &Window, error);
  }

  bool CreateGLContext(std::string& error) override {
    if (Context) return true;
    return SdlCreateContext(Window, &Context, error);
  }

  void* GLProcAddress(const char* name) override { return Context ? SdlGLProcAddress(name) : nullptr; }
  void SetSwapInterval(int interval) override { SdlSetSwapInterval(interval); }
  void SetWindowBounds(const TRect& bounds) override { SdlSetWindowBounds(Window, bounds); }

  TRect WindowBounds() override {
    TRect r;
    if (!Window) return r;
    SDL_GetWindowPosition(static_cast<SDL_Window*>(Window), &r.Left, &r.Top);
    SDL_GetWindowSize(static_cast<SDL_Window*>(Window), &r.Width, &r.Height);
    return r;
  }

  void ShowMainWindow() override {
    if (!Window) return;
    SDL_ShowWindow(static_cast<SDL_Window*>(Window));
    SDL_RaiseWindow(static_cast<SDL_Window*>(Window));
  }

  bool WindowActive() override {
    return Window && (SDL_GetWindowFlags(static_cast<SDL_Window*>(Window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  bool WindowMinimised() override {
    return Window && (SDL_GetWindowFlags(static_cast<SDL_Window*>(Window)) & SDL_WINDOW_MINIMIZED) != 0;
  }

  void SwapBuffers() override { SdlSwapWindow(Window); }

  void PumpEvents(bool wait, const TWindowEvents& sink) override {
    if (!VideoReady()) return;
    ClickedThisPump = false;
    SDL_Event e;
    if (wait) {
      if (SDL_WaitEvent(&e)) Handle(e, sink);
    }
    while (SDL_PollEvent(&e)) Handle(e, sink);
  }

  bool ErrorDialog(const std::string& title, const std::string& text) override {
    // Nowhere to show it: the message is already on stderr.
    if (SdlEnsureVideo(Ignored) && SdlUnrequestedHeadless()) return false;
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 1, "Go on"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "End"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.window = nullptr; // the main window may still be hidden
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = 0;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return false;
    return chosen == 1;
  }

private:
  bool VideoReady() { return SdlEnsureVideo(Ignored); }

  void Handle(const SDL_Event& e, const TWindowEvents& sink) {
    switch (e.type) {
    case SDL_KEYDOWN:
      Held[e.key.keysym.scancode] = true;
      if (sink.KeyDown) sink.KeyDown(VirtualKeyOf(e.key.keysym.sym));
      break;
    case SDL_KEYUP:
      Held[e.key.keysym.scancode] = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      LeftButton = e.type == SDL_MOUSEBUTTONDOWN;
      if (LeftButton) ClickedThisPump = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (sink.CloseRequested) sink.CloseRequested();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases happen elsewhere now; forget what was held.
        Held.fill(false);
        LeftButton = false;
        ClickedThisPump = false;
      }
      break;
    case SDL_QUIT:
      if (sink.CloseRequested) sink.CloseRequested();
      break;
    default:
      break;
    }
  }

  void* Window = nullptr;
  void* Context = nullptr;
  std::array<bool, SDL_NUM_SCANCODES> Held{};
  bool LeftButton = false;
  bool ClickedThisPump = false; // a left press arrived in the latest PumpEvents
  std::string Ignored;
  bool RelativeMouse = false;
  TPoint Virtual;
};

} // namespace

std::unique_ptr<TPlatformBackend> MakeSdlBackend() { return std::make_unique<TSdlPlatform>(); }
