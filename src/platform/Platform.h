// The game's view of the operating system: clock, keys, cursor, window, buffer
// swap, error dialog, file test and the random generator. Everything above this
// layer calls these free functions; they forward to the active backend (SDL for
// the game, scripted for tests and the simulator). No SDL type appears here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

// Key codes. Below 0x100, virtual-key codes: a key by what it writes (its
// letter, whatever the layout) and the mouse's buttons. The game reads its
// actions by the codes of their default keys (platform/KeyBindings.h: VK_W
// is "forward", whichever key the player bound to it), so that a demo holds
// actions, not keys. From PhysicalKeyBase on, a key by its place on the
// keyboard: PhysicalKeyBase + its SDL scancode number.
enum : int {
  VK_LBUTTON = 1,
  VK_RBUTTON = 2,
  VK_MBUTTON = 4,
  VK_XBUTTON1 = 5,
  VK_XBUTTON2 = 6,
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_PAUSE = 19,
  VK_CAPITAL = 20,
  VK_MENU = 18, // Alt
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F5 = 0x74,
  VK_F9 = 0x78,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_A = 65,
  VK_D = 68,
  VK_P = 80,
  VK_S = 83,
  VK_W = 87,
};
// Physical keys: PhysicalKeyBase + scancode, for scancodes below ScancodeCount.
constexpr int PhysicalKeyBase = 0x100;
constexpr int ScancodeCount = 512;
constexpr int PhysicalKey(int scancode) { return PhysicalKeyBase + scancode; }
constexpr bool IsPhysicalKey(int code) { return code >= PhysicalKeyBase && code < PhysicalKeyBase + ScancodeCount; }

struct TKeyBindings;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// What the window reports between frames; the application object turns these
// into form events.
struct TWindowEvents {
  std::function<void(int vk)> KeyDown;  // every key-down, auto-repeat included
  std::function<void()> CloseRequested; // the system's close command
};
// While a KeyDown is delivered: whether it is the system's auto-repeat of a
// held key. Only the SDL backend sets it; recorded and scripted key-downs are
// never repeats. The screenshot key ignores repeats.
extern bool KeyDownIsRepeat;

struct TWindowDesc {
  std::string Caption;
  TRect Bounds;
  bool Borderless = true;
};

// A backend realises the platform for one environment. The free functions
// below call the one installed with SetPlatformBackend.
class TPlatformBackend {
public:
  virtual ~TPlatformBackend() = default;

  // Clock: a millisecond tick that is not zero-based at program start and
  // wraps at 2^32, and a high-resolution counter with its frequency.
  virtual uint32_t TickCount() = 0;
  virtual int64_t Counter() = 0;
  virtual int64_t CounterFrequency() = 0;

  // Keys and the left mouse button, by virtual-key code.
  virtual bool KeyHeld(int vk) = 0;

  // The game controller (platform/Pad.h): off until SetPad turns it on, with
  // a dead zone for its sticks; then its buttons and sticks also hold keys
  // (KeyHeld) and press them (key-down events), and PadLook reads its right
  // stick. {0, 0} without one. Only the SDL backend has controllers.
  virtual void SetPad(bool, double) {}
  virtual TPoint PadLook() { return {}; }

  // The keys bound to the game's actions (platform/KeyBindings.h): from then
  // on KeyHeld answers an action's code for the keys bound to it, and a key
  // bound to an action arrives as a key-down of the action's code. Backends
  // without a keyboard of their own ignore it.
  virtual void SetKeyBindings(const TKeyBindings&) {}

  // Cursor in screen pixels.
  virtual TPoint CursorPos() = 0;
  virtual void SetCursorPos(int32_t x, int32_t y) = 0;
  virtual void SetCursorVisible(bool visible) = 0;

  virtual TPoint ScreenSize() = 0;
  // How many monitors there are (for the choice of one).
  virtual int DisplayCount() { return 1; }

  // The one main window. CreateMainWindow makes it hidden with the given
  // bounds; ShowMainWindow shows it. CreateGLContext gives it a double-buffered
  // RGBA context with 8 alpha bits and a depth buffer and makes it current.
  virtual bool CreateMainWindow(const TWindowDesc& desc, std::string& error) = 0;
  virtual bool CreateGLContext(std::string& error) = 0;
  virtual void* GLProcAddress(const char* name) = 0;
  virtual void SetSwapInterval(int interval) = 0;
  virtual void SetWindowBounds(const TRect& bounds) = 0;
  virtual TRect WindowBounds() = 0;
  // A frame and caption bar (a normal window) or none (the screen cover).
  virtual void SetWindowBordered(bool) {}
  // The window's icon: width * height RGBA pixels, top row first. Ignored
  // where there is no window to show it.
  virtual void SetWindowIcon(int32_t, int32_t, const std::vector<uint8_t>&) {}
  virtual void ShowMainWindow() = 0;
  virtual bool WindowActive() = 0;
  virtual bool WindowMinimised() = 0;
  virtual void SwapBuffers() = 0;
  // The picture the window shows now (the last presented frame), RGBA rows
  // top first; false where the window system cannot say.
  virtual bool ReadPresentedFrame(int32_t&, int32_t&, std::vector<uint8_t>&) { return false; }

  // Delivers pending events; with wait set, first sleeps until one arrives.
  virtual void PumpEvents(bool wait, const TWindowEvents& sink) = 0;

  // Shows an error with two choices; true means "go on", false "end".
  virtual bool ErrorDialog(const std::string& title, const std::string& text) = 0;

  // The sound output; null with the reason where there is none.
  virtual std::unique_ptr<TAudioOutput> OpenAudio(std::string& error) {
    error = "this platform has no sound output";
    return nullptr;
  }
};

// Installs a backend (the previous one is destroyed) and returns it; the
// game's clock then reads the new backend's as it is (no offsets).
TPlatformBackend& SetPlatformBackend(std::unique_ptr<TPlatformBackend> backend);
TPlatformBackend& PlatformBackend();
bool HasPlatformBackend();

// The game's calls. The tick and the counter are the backend's plus an
// offset, 0 until SetGameClock moves them (the end of a pause puts the
// clock back where the pause took it, so that the pause is not counted; a
// quick load puts it back where the save took it).
uint32_t GetTickCount();
int64_t HighResCounter();
int64_t HighResFrequency();
bool IsKeyHeld(int vk);
TPoint GetCursorPos();
TPoint GetPadLook();
void SetCursorPos(int32_t x, int32_t y);
void ShowCursor(bool visible);
TPoint ScreenSize();
void PresentFrame();
// Rows of the window the current GL context draws into, as the system sized
// it (it may differ from the size the game asked for); 0 without one.
int32_t CurrentDrawableHeight();
void SetWindowIcon(int32_t width, int32_t height, const std::vector<uint8_t>& rgbaTopFirst);

// A path counts as present when it names an existing entry that is not a
// directory. The path is native (see ResolveDataPath for data paths).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Uniform whole number 0 .. n-1 (0 for n <= 0) from a generator with a fixed
// algorithm, so that a seed gives the same sequence on every platform.
int32_t Random(int32_t n);
void SeedRandom(uint32_t seed);
uint32_t RandomSeed();
// The generator's whole state, for a saved game: with it put back, the draws
// go on exactly as they would have from where it was taken.
struct TRandomState {
  uint64_t State = 0;
  uint32_t Seed = 0;
};
TRandomState RandomGeneratorState();
void SetRandomGeneratorState(const TRandomState& state);

// From now on GetTickCount and HighResCounter read tick and counter and run
// on from there at the backend's pace (one reading of each is taken to set
// the offsets). Both wrap as the readings do.
void SetGameClock(uint32_t tick, int64_t counter);

// Tick arithmetic as on 32-bit hardware: the difference a - b modulo 2^32,
// read as signed. Never overflows.
inline int32_t TickDiff(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b);
}
inline uint32_t TickDiffUnsigned(uint32_t a, uint32_t b) { return a - b; }

// The SDL backend (the game) and the scripted backend (tests, simulator).
// display: the monitor whose area is "the screen" (screen coordinates count
// from its corner); relativeMouse: SDL's relative mode from the start instead
// of warping the cursor.
std::unique_ptr<TPlatformBackend> MakeSdlBackend(int display = 0, bool relativeMouse = false);
