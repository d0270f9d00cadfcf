// A platform backend without a real window, clock or input: tests and the
// simulator set the clock, keys, cursor and window state directly. Key-down
// events queued with QueueKeyDown are delivered by the next PumpEvents.
// Optionally a GL context for rendering without a visible window.
#pragma once

#include <array>
#include <deque>
#include <set>

#include "platform/KeyBindings.h"
#include "platform/Platform.h"

class TScriptedPlatform : public TPlatformBackend {
public:
  // Virtual time. The high-resolution counter runs at 10 MHz in step with the
  // millisecond tick: AdvanceMs moves both.
  uint32_t Tick = 1000000;
  int64_t CounterValue = 0;
  int64_t Frequency = 10000000;
  void AdvanceMs(uint32_t ms);
  void AdvanceMicroseconds(int64_t us); // tick follows whole milliseconds

  // Keys held and pressed, by key code: by what they write (VK_W) or by
  // their place (PhysicalKey(26)); Layout says which letter each place
  // writes. The key bindings turn them into the actions the game reads, as
  // on the real keyboard.
  std::set<int> HeldKeys;
  std::deque<int> PendingKeyDowns;
  void Hold(int vk, bool held);
  void QueueKeyDown(int vk) { PendingKeyDowns.push_back(vk); }
  // A key-down of an action's own code, delivered as it is whatever the
  // bindings, as the game controller's presses are (kept negated in the queue).
  void QueueActionKeyDown(int code) { PendingKeyDowns.push_back(-code); }
  TKeyBindings Bindings = DefaultKeyBindings();
  void SetKeyBindings(const TKeyBindings& bindings) override { Bindings = bindings; }
  // The scancode of the place of each letter, A first: a US keyboard unless
  // changed (UseAzertyLayout).
  std::array<int, 26> LetterPlaces = UsLetterPlaces();
  static std::array<int, 26> UsLetterPlaces();
  void UseAzertyLayout();

  TPoint Cursor;
  bool CursorVisible = true;
  // The game controller's look stick as PadLook answers it, and how often
  // it was read.
  TPoint PadStick;
  int PadLookReads = 0;
  TPoint Screen{1920, 1080};
  TRect Window;
  bool Active = true;
  bool Minimised = false;
  bool Shown = false;
  bool CloseRequested = false;
  int SwapCount = 0;
  // The last icon given to the window (width 0: none).
  int32_t IconWidth = 0, IconHeight = 0;
  std::vector<uint8_t> IconPixels;
  int WaitCount = 0; // PumpEvents calls that would have slept until an event
  // Called just before every buffer swap, while the finished frame is still
  // in the back buffer (the simulator's screenshots read it there).
  std::function<void()> BeforeSwap;

  // When set, CreateGLContext makes a real hidden GL window through SDL.
  bool WithGL = false;
  // The GL window is shown, as the game's own is (benchmarks of the swap).
  bool VisibleGL = false;
  // Answer of ErrorDialog ("go on" when true); the last text is kept.
  bool DialogGoesOn = false;
  std::string LastDialogText;

  uint32_t TickCount() override { return Tick; }
  int64_t Counter() override { return CounterValue; }
  int64_t CounterFrequency() override { return Frequency; }
  // A left press made since the previous PumpEvents counts as held in the
  // next frame even when it was released again, as in the SDL backend.
  bool KeyHeld(int vk) override;
  TPoint CursorPos() override { return Cursor; }
  TPoint PadLook() override {
    ++PadLookReads;
    return PadStick;
  }
  void SetCursorPos(int32_t x, int32_t y) override { Cursor = {x, y}; }
  void SetCursorVisible(bool visible) override { CursorVisible = visible; }
  TPoint ScreenSize() override { return Screen; }
  void SetWindowIcon(int32_t w, int32_t h, const std::vector<uint8_t>& rgba) override {
    IconWidth = w, IconHeight = h, IconPixels = rgba;
  }
  bool CreateMainWindow(const TWindowDesc& desc, std::string& error) override;
  bool CreateGLContext(std::string& error) override;
  void* GLProcAddress(const char* name) override;
  void SetSwapInterval(int interval) override;
  void SetWindowBounds(const TRect& bounds) override;
  TRect WindowBounds() override { return Window; }
  void ShowMainWindow() override { Shown = true; }
  bool WindowActive() override { return Active; }
  bool WindowMinimised() override { return Minimised; }
  void SwapBuffers() override;
  void PumpEvents(bool wait, const TWindowEvents& sink) override;
  bool ErrorDialog(const std::string& title, const std::string& text) override;

  // A null sound device: each Submit applies the commands and mixes, into
  // nothing, the samples of the virtual time since the previous one. With
  // NoAudio set there is no device at all.
  bool NoAudio = false;
  uint64_t AudioFramesMixed = 0;
  std::unique_ptr<TAudioOutput> OpenAudio(std::string& error) override;

  ~TScriptedPlatform() override;

private:
  // A key code held by itself or by the other name of the same key (a
  // letter and its place).
  bool RawKeyHeld(int key) const;
  bool ClickPending = false; // pressed since the last PumpEvents
  bool ClickLatched = false; // pressed before the latest PumpEvents
  void* GLWindow = nullptr; // owned through the SDL helpers in SdlGL.cpp
  void* GLContext = nullptr;
};

// Installs a fresh scripted backend and returns it.
TScriptedPlatform& UseScriptedPlatform();
