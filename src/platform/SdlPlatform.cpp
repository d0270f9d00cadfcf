// The game's platform backend over SDL2: clock, keys, cursor, the one main
// window with its GL context, events and the error dialog. TApplication
// installs it at start-up; nothing else includes SDL.
#include <SDL.h>
// The window-manager details are needed on X11 only; on Windows the header
// would bring windows.h, whose names clash with the platform layer's.
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <array>
#include <ctime>
#include <iterator>
#include <string>

#include "platform/KeyBindings.h"
#include "platform/Pad.h"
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

// The SDL key of a virtual-key code that stands for one key (the inverse of
// VirtualKeyOf); SDLK_UNKNOWN for the others.
SDL_Keycode KeycodeOfVirtualKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
  if (vk >= 0x70 && vk < 0x70 + 12) return SDLK_F1 + (vk - 0x70);
  switch (vk) {
  case VK_BACK: return SDLK_BACKSPACE;
  case VK_TAB: return SDLK_TAB;
  case VK_PAUSE: return SDLK_PAUSE;
  case VK_CAPITAL: return SDLK_CAPSLOCK;
  case VK_ESCAPE: return SDLK_ESCAPE;
  case VK_SPACE: return SDLK_SPACE;
  case VK_PRIOR: return SDLK_PAGEUP;
  case VK_NEXT: return SDLK_PAGEDOWN;
  case VK_END: return SDLK_END;
  case VK_HOME: return SDLK_HOME;
  case VK_LEFT: return SDLK_LEFT;
  case VK_UP: return SDLK_UP;
  case VK_RIGHT: return SDLK_RIGHT;
  case VK_DOWN: return SDLK_DOWN;
  case VK_INSERT: return SDLK_INSERT;
  case VK_DELETE: return SDLK_DELETE;
  default: return SDLK_UNKNOWN;
  }
}

// The mouse's buttons in SDL's numbering (1 left, 2 middle, 3 right, 4 and 5
// the side ones) as key codes.
constexpr int MouseButtonKeys[] = {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_XBUTTON1, VK_XBUTTON2};

class TSdlPlatform : public TPlatformBackend {
public:
  // The window, its context and SDL end with the process. Tearing them down
  // at exit would only unload the GL driver, whose remaining allocations
  // then show up as leaks in sanitizer runs.
  ~TSdlPlatform() override = default;

  TSdlPlatform(int display, bool relativeMouse) : DisplayIndex(display), StartRelative(relativeMouse) {}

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

  // Keys by virtual-key code, from the keyboard or the game controller.
  // An action's code is held while one of its keys is (the pad holds the
  // actions' codes itself, whatever the keys).
  bool KeyHeld(int vk) override {
    return BoundKeyHeld(Bindings, vk, [this](int key) { return KeyboardHeld(key); }) ||
           (Pad && PadHoldsKey(PadNow, vk, PadDeadZone));
  }

  void SetKeyBindings(const TKeyBindings& bindings) override { Bindings = bindings; }

  void SetPad(bool on, double deadZone) override {
    PadDeadZone = deadZone;
    if (!on) {
      ClosePad();
      PadOn = false;
      return;
    }
    if (PadOn) return;
    // The controllers present now are announced as added by the next pump,
    // as are those plugged in later.
    PadOn = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }

  TPoint PadLook() override { return Pad ? PadLookAxes(PadNow, PadDeadZone) : TPoint{}; }

  // The keyboard and the mouse's button: the state as of the last event
  // taken from the queue, so that a key-down handler sees the key it was
  // called for as held even when its release is already queued behind it.
  bool KeyboardHeld(int vk) {
    switch (vk) {
    // A click that began and ended within one turn of the event queue still
    // counts as held in the frame after it: the button is polled once per
    // frame, and at a low frame rate most clicks are shorter than a frame.
    case VK_LBUTTON: return Button[0] || ClickedThisPump[0];
    case VK_SHIFT: return Held[SDL_SCANCODE_LSHIFT] || Held[SDL_SCANCODE_RSHIFT];
    case VK_ESCAPE: return Held[SDL_SCANCODE_ESCAPE];
    case VK_SPACE: return Held[SDL_SCANCODE_SPACE];
    case VK_MENU: return Held[SDL_SCANCODE_LALT] || Held[SDL_SCANCODE_RALT];
    case VK_RETURN: return Held[SDL_SCANCODE_RETURN] || Held[SDL_SCANCODE_KP_ENTER];
    case VK_PAUSE: return Held[SDL_SCANCODE_PAUSE];
    default: break;
    }
    if (IsPhysicalKey(vk)) return Held[static_cast<size_t>(vk - PhysicalKeyBase)];
    for (size_t b = 1; b < std::size(MouseButtonKeys); ++b)
      if (vk == MouseButtonKeys[b]) return Button[b] || ClickedThisPump[b];
    if (vk == VK_CONTROL) return Held[SDL_SCANCODE_LCTRL] || Held[SDL_SCANCODE_RCTRL];
    if (vk >= 'A' && vk <= 'Z') {
      SDL_Scancode sc = SDL_GetScancodeFromKey(SDLK_a + (vk - 'A'));
      if (sc == SDL_SCANCODE_UNKNOWN) sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
      return Held[sc];
    }
    // Any other key by what it writes, wherever the layout puts it.
    if (const SDL_Keycode key = KeycodeOfVirtualKey(vk); key != SDLK_UNKNOWN) {
      const SDL_Scancode sc = SDL_GetScancodeFromKey(key);
      return sc != SDL_SCANCODE_UNKNOWN && Held[sc];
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
    SDL_PumpEvents();
    int x = 0, y = 0;
    if (PointerNow(x, y)) return {x - Origin.X, y - Origin.Y};
    // SDL's own mouse state follows the motion events it has read, also those
    // of a warp or of a pointer moved from outside; pumping brings it up to
    // date.
    SDL_GetMouseState(&x, &y);
    int wx = 0, wy = 0;
    if (Window) SDL_GetWindowPosition(static_cast<SDL_Window*>(Window), &wx, &wy);
    return {x + wx - Origin.X, y + wy - Origin.Y};
  }

  void SetCursorPos(int32_t x, int32_t y) override {
    if (!VideoReady()) return;
    if (!RelativeMouse && SDL_WarpMouseGlobal(x + Origin.X, y + Origin.Y) == 0) return;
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
    if (!VideoReady() || SDL_GetDisplayBounds(DisplayIndex, &r) != 0) return {};
    return {r.w, r.h};
  }

  int DisplayCount() override { return VideoReady() ? SDL_GetNumVideoDisplays() : 0; }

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
    if (DisplayIndex != 0) {
      const int count = SDL_GetNumVideoDisplays();
      SDL_Rect r{};
      if (DisplayIndex >= count || SDL_GetDisplayBounds(DisplayIndex, &r) != 0) {
        error = "there is no display " + std::to_string(DisplayIndex) + " (this desktop has " +
                std::to_string(count) + (count == 1 ? " display, number 0)" : " displays, 0 to " +
                std::to_string(count - 1) + ")");
        return false;
      }
      Origin = {r.x, r.y};
    }
    TWindowDesc placed = desc;
    placed.Bounds.Left += Origin.X;
    placed.Bounds.Top += Origin.Y;
    if (!SdlCreateWindow(placed, true, &Window, error)) return false;
    FindPointerQuery();
    if (StartRelative) {
      RelativeMouse = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
      SDL_GetRelativeMouseState(nullptr, nullptr);
    }
    return true;
  }

  bool CreateGLContext(std::string& error) override {
    if (Context) return true;
    return SdlCreateContext(Window, &Context, error);
  }

  void* GLProcAddress(const char* name) override { return Context ? SdlGLProcAddress(name) : nullptr; }
  void SetSwapInterval(int interval) override { SdlSetSwapInterval(interval); }
  void SetWindowBounds(const TRect& bounds) override {
    TRect placed = bounds;
    placed.Left += Origin.X;
    placed.Top += Origin.Y;
    SdlSetWindowBounds(Window, placed);
  }

  void SetWindowBordered(bool bordered) override {
    if (Window) SDL_SetWindowBordered(static_cast<SDL_Window*>(Window), bordered ? SDL_TRUE : SDL_FALSE);
  }

  void SetWindowIcon(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) override {
    if (!Window || width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(static_cast<SDL_Window*>(Window), icon);
    SDL_FreeSurface(icon);
  }

  TRect WindowBounds() override {
    TRect r;
    if (!Window) return r;
    SDL_GetWindowPosition(static_cast<SDL_Window*>(Window), &r.Left, &r.Top);
    SDL_GetWindowSize(static_cast<SDL_Window*>(Window), &r.Width, &r.Height);
    r.Left -= Origin.X;
    r.Top -= Origin.Y;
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

  bool ReadPresentedFrame(int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) override {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!Window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(Window), &info) || info.subsystem != SDL_SYSWM_X11)
      return false;
    Display* display = info.info.x11.display;
    ::Window xwindow = info.info.x11.window;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, xwindow, &a) || a.map_state != IsViewable) return false;
    // A window partly off the screen makes XGetImage fail with an X error,
    // which must not end the program.
    XSync(display, False);
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image) return false;
    auto shift = [](unsigned long mask) {
      int s = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++s;
      return s;
    };
    const int rs = shift(image->red_mask), gs = shift(image->green_mask), bs = shift(image->blue_mask);
    width = a.width;
    height = a.height;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        uint8_t* o = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        o[0] = static_cast<uint8_t>((p & image->red_mask) >> rs);
        o[1] = static_cast<uint8_t>((p & image->green_mask) >> gs);
        o[2] = static_cast<uint8_t>((p & image->blue_mask) >> bs);
      }
    XDestroyImage(image);
    return true;
#else
    (void)width, (void)height, (void)rgba;
    return false;
#endif
  }

  void PumpEvents(bool wait, const TWindowEvents& sink) override {
    if (!VideoReady()) return;
    ClickedThisPump.fill(false);
    SDL_Event e;
    if (wait) {
      if (SDL_WaitEvent(&e)) Handle(e, sink);
    }
    while (SDL_PollEvent(&e)) Handle(e, sink);
  }

  std::unique_ptr<TAudioOutput> OpenAudio(std::string& error) override { return OpenSdlAudio(error); }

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

  // The pointer where the system has it now, in SDL's global coordinates.
  // SDL's mouse state is the window-relative place of the last motion event
  // plus where the window is now: after the window moved under a pointer
  // that stays still (Alt+Enter, a window dragged) it is off by the move
  // until the pointer moves again, and it stops at the window's edge. The
  // system's own query has neither fault. False where there is none (then
  // SDL's state serves).
  bool PointerNow(int& x, int& y) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    if (!XDisplay) return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(static_cast<Display*>(XDisplay), static_cast<::Window>(XRoot), &root, &child, &rootX, &rootY,
                       &windowX, &windowY, &mask))
      return false; // on another screen of the display
    x = rootX;
    y = rootY;
    return true;
#elif defined(_WIN32)
    SDL_GetGlobalMouseState(&x, &y);
    return true;
#else
    (void)x, (void)y;
    return false;
#endif
  }

  void OpenPad(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    Pad = pad;
    PadId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    PadNow = TPadState();
  }

  void ClosePad() {
    if (Pad) SDL_GameControllerClose(static_cast<SDL_GameController*>(Pad));
    Pad = nullptr;
    PadId = -1;
    PadNow = TPadState();
  }

  void FindPointerQuery() {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(Window), &info) || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return;
    XDisplay = info.info.x11.display;
    XRoot = a.root;
#endif
  }

  void Handle(const SDL_Event& e, const TWindowEvents& sink) {
    switch (e.type) {
    case SDL_KEYDOWN:
      Held[e.key.keysym.scancode] = true;
      KeyDownIsRepeat = e.key.repeat != 0;
      if (sink.KeyDown)
        sink.KeyDown(KeyDownCode(Bindings, VirtualKeyOf(e.key.keysym.sym), PhysicalKey(e.key.keysym.scancode)));
      KeyDownIsRepeat = false;
      break;
    case SDL_KEYUP:
      Held[e.key.keysym.scancode] = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button < 1 || e.button.button > std::size(MouseButtonKeys)) break;
      const size_t b = e.button.button - 1u;
      Button[b] = e.type == SDL_MOUSEBUTTONDOWN;
      if (!Button[b]) break;
      ClickedThisPump[b] = true;
      // Only a button bound to an action whose presses count makes a
      // key-down (the fire button is polled, as it always was).
      if (const int code = MouseDownCode(Bindings, MouseButtonKeys[b]); code != 0 && sink.KeyDown) sink.KeyDown(code);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (sink.CloseRequested) sink.CloseRequested();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases happen elsewhere now; forget what was held. The
        // controller's events stop too (SDL keeps them from a window in the
        // background): its sticks read as let go until they move again.
        Held.fill(false);
        Button.fill(false);
        ClickedThisPump.fill(false);
        PadNow = TPadState();
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (PadOn && !Pad) OpenPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (Pad && e.cdevice.which == PadId) {
        ClosePad();
        // Another one plugged in meanwhile takes over.
        for (int i = 0; i < SDL_NumJoysticks() && !Pad; ++i)
          if (SDL_IsGameController(i)) OpenPad(i);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad && e.caxis.which == PadId && e.caxis.axis < static_cast<int>(TPadAxis::Count))
        PadNow.Axes[e.caxis.axis] = e.caxis.value;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (!Pad || e.cbutton.which != PadId || e.cbutton.button >= 32) break;
      if (e.type == SDL_CONTROLLERBUTTONUP) {
        PadNow.Buttons &= ~(1u << e.cbutton.button);
        break;
      }
      PadNow.Buttons |= 1u << e.cbutton.button;
      if (const int key = PadButtonKey(e.cbutton.button); key != 0 && sink.KeyDown) sink.KeyDown(key);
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
  // The mouse's buttons by SDL's number less one; a press of each that
  // arrived in the latest PumpEvents.
  std::array<bool, std::size(MouseButtonKeys)> Button{};
  std::array<bool, std::size(MouseButtonKeys)> ClickedThisPump{};
  TKeyBindings Bindings = DefaultKeyBindings();
  std::string Ignored;
  bool RelativeMouse = false;
  TPoint Virtual;
  // The chosen display and its corner in SDL's global coordinates: the game's
  // screen coordinates count from there. Display 0 keeps SDL's coordinates.
  int DisplayIndex = 0;
  bool StartRelative = false;
  TPoint Origin;
  // The game controller in use (the first one plugged in), its instance and
  // its state as its events gave it.
  bool PadOn = false;
  double PadDeadZone = DefaultPadDeadZone;
  void* Pad = nullptr;
  int32_t PadId = -1;
  TPadState PadNow;
  // Where the pointer is asked for on X11 (see PointerNow); null elsewhere.
  void* XDisplay = nullptr;
  unsigned long XRoot = 0;
};

} // namespace

std::unique_ptr<TPlatformBackend> MakeSdlBackend(int display, bool relativeMouse) {
  return std::make_unique<TSdlPlatform>(display, relativeMouse);
}
