// Scripted backend: virtual clock, keys, cursor and window state.
#include "platform/ScriptedPlatform.h"

#include <algorithm>

#include "platform/SdlGL.h"

// Runs a platform backend out of plain fields that the caller sets, with time moving only when it
// is told to. Held keys are answered by KeyHeld on request, while queued presses and a close
// request wait for PumpEvents to pass them to the sink; both paths go through the same letter
// layout and bindings. WithGL has to be set before CreateMainWindow, which makes the real window
// and its context together. The audio output measures elapsed time from the same tick.
void TScriptedPlatform::AdvanceMs(uint32_t ms) {
  Tick += ms;
  CounterValue += static_cast<int64_t>(ms) * (Frequency / 1000);
}

void TScriptedPlatform::AdvanceMicroseconds(int64_t us) {
  // The tick follows the counter in whole milliseconds.
  int64_t before = CounterValue / (Frequency / 1000);
  CounterValue += us * (Frequency / 1000000);
  // Subtracting whole-millisecond positions carries fractions over between calls: at 10 MHz from
  // counter 0, 1500 us gives 15000 counts and one tick, and 500 us more reaches 20000 and gives
  // the second.
  int64_t after = CounterValue / (Frequency / 1000);
  Tick += static_cast<uint32_t>(after - before);
}

void TScriptedPlatform::Hold(int vk, bool held) {
  // Releasing the button leaves this set, so a press and release between two pumps is still seen.
  if (held && vk == VK_LBUTTON) ClickPending = true;
  if (held)
    HeldKeys.insert(vk);
  else
    HeldKeys.erase(vk);
}

std::array<int, 26> TScriptedPlatform::UsLetterPlaces() {
  std::array<int, 26> places{};
  for (int i = 0; i < 26; ++i) places[static_cast<size_t>(i)] = 4 + i; // SDL_SCANCODE_A on
  return places;
}

void TScriptedPlatform::UseAzertyLayout() {
  // Starting from the US table makes a repeated call harmless; swapping twice would undo the
  // layout.
  LetterPlaces = UsLetterPlaces();
  auto swap = [&](char a, char b) {
    std::swap(LetterPlaces[static_cast<size_t>(a - 'A')], LetterPlaces[static_cast<size_t>(b - 'A')]);
  };
  swap('A', 'Q');
  swap('Z', 'W');
  LetterPlaces['M' - 'A'] = 51; // where the US semicolon is
}

bool TScriptedPlatform::RawKeyHeld(int key) const {
  if (HeldKeys.count(key) != 0 || (key == VK_LBUTTON && ClickLatched)) return true;
  // A letter also counts as held through its place: on AZERTY, 'A' looks for PhysicalKey(20), the
  // US Q. The loop below does the reverse, from a place to its letter.
  if (key >= 'A' && key <= 'Z') return HeldKeys.count(PhysicalKey(LetterPlaces[static_cast<size_t>(key - 'A')])) != 0;
  for (size_t i = 0; i < LetterPlaces.size(); ++i)
    if (key == PhysicalKey(LetterPlaces[i]) && HeldKeys.count('A' + static_cast<int>(i)) != 0) return true;
  return false;
}

bool TScriptedPlatform::KeyHeld(int vk) {
  return BoundKeyHeld(Bindings, vk, [this](int key) { return RawKeyHeld(key); });
}

bool TScriptedPlatform::CreateMainWindow(const TWindowDesc& desc, std::string& error) {
  Window = desc.Bounds;
  if (!WithGL) return true;
  return SdlCreateGLWindow(desc, !VisibleGL, &GLWindow, &GLContext, error);
}

bool TScriptedPlatform::CreateGLContext(std::string& error) {
  if (!WithGL) {
    error = "no GL context in this environment";
    return false;
  }
  // The context was already made along with the window, so this only checks that CreateMainWindow
  // succeeded first.
  if (!GLContext) {
    error = "no window";
    return false;
  }
  return true;
}

void* TScriptedPlatform::GLProcAddress(const char* name) {
  return WithGL ? SdlGLProcAddress(name) : nullptr;
}

void TScriptedPlatform::SetSwapInterval(int interval) {
  if (WithGL) SdlSetSwapInterval(interval);
}

void TScriptedPlatform::SetWindowBounds(const TRect& bounds) {
  Window = bounds;
  if (GLWindow) SdlSetWindowBounds(GLWindow, bounds);
}

void TScriptedPlatform::SwapBuffers() {
  ++SwapCount;
  if (BeforeSwap) BeforeSwap();
  if (GLWindow) SdlSwapWindow(GLWindow);
}

void TScriptedPlatform::PumpEvents(bool wait, const TWindowEvents& sink) {
  if (wait) ++WaitCount;
  // The script's presses stand for the events this pump would have read.
  ClickLatched = ClickPending;
  // Clearing this limits a short click to the interval until the next pump.
  ClickPending = false;
  while (!PendingKeyDowns.empty()) {
    const int key = PendingKeyDowns.front();
    // Removed before the handler runs, so a key the handler queues is delivered in this same pump.
    PendingKeyDowns.pop_front();
    if (key < 0) {
      if (sink.KeyDown) sink.KeyDown(-key);
      continue;
    }
    // The key by what it writes and by its place, as the real keyboard
    // tells both.
    int vk = key, place = 0;
    if (IsPhysicalKey(key)) {
      // Stays 0 for a place that writes no letter; the place itself still reaches the bindings.
      vk = 0;
      for (size_t i = 0; i < LetterPlaces.size(); ++i)
        if (key == PhysicalKey(LetterPlaces[i])) vk = 'A' + static_cast<int>(i);
      place = key;
    } else if (key >= 'A' && key <= 'Z') {
      place = PhysicalKey(LetterPlaces[static_cast<size_t>(key - 'A')]);
    }
    const bool mouse = key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON || key == VK_XBUTTON1 ||
                       key == VK_XBUTTON2;
    const int code = mouse ? MouseDownCode(Bindings, key) : KeyDownCode(Bindings, vk, place);
    // An unbound mouse button is dropped, but an unbound keyboard key still reaches the handler.
    if (sink.KeyDown && (code != 0 || !mouse)) sink.KeyDown(code);
  }
  if (CloseRequested && sink.CloseRequested) {
    // Cleared before the call so that a new request made by the handler survives; without a
    // handler the request stays waiting.
    CloseRequested = false;
    sink.CloseRequested();
  }
}

bool TScriptedPlatform::ErrorDialog(const std::string&, const std::string& text) {
  LastDialogText = text;
  return DialogGoesOn;
}

TScriptedPlatform::~TScriptedPlatform() {
  if (GLWindow) SdlDestroyGLWindow(GLWindow, GLContext);
}

TScriptedPlatform& UseScriptedPlatform() {
  auto backend = std::make_unique<TScriptedPlatform>();
  // Moving the unique_ptr leaves the object where it is, so this reference holds for as long as
  // the backend exists.
  TScriptedPlatform& ref = *backend;
  SetPlatformBackend(std::move(backend));
  return ref;
}

namespace {
// Keeps a reference to the platform, which must therefore outlive it.
class TNullAudio : public TAudioOutput {
public:
  explicit TNullAudio(TScriptedPlatform& platform) : Platform(platform), Last(platform.Tick) {}
  void Submit(const std::vector<TVoiceCommand>& commands) override {
    Mixer.Apply(commands);
    // Whole milliseconds of the virtual clock, a few at a time; none when a
    // test has set the clock back.
    const int32_t ms = std::clamp(static_cast<int32_t>(TickDiffUnsigned(Platform.Tick, Last)), 0, 1000);
    // Catches up fully even when the span was clamped: after a 5000 ms jump, 1000 ms are mixed and
    // the rest is skipped.
    Last = Platform.Tick;
    const size_t frames = static_cast<size_t>(ms) * MixRate / 1000;
    // Two interleaved samples, left and right, for each frame.
    Block.resize(frames * 2);
    Mixer.Mix(Block.data(), frames);
    Platform.AudioFramesMixed += frames;
  }

private:
  TScriptedPlatform& Platform;
  uint32_t Last;
  TMixer Mixer;
  std::vector<int16_t> Block;
};
} // namespace

std::unique_ptr<TAudioOutput> TScriptedPlatform::OpenAudio(std::string& error) {
  if (NoAudio) {
    error = "no audio device (scripted)";
    return nullptr;
  }
  return std::make_unique<TNullAudio>(*this);
}
