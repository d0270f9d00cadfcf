// Scripted backend: virtual clock, keys, cursor and window state.
#include "platform/ScriptedPlatform.h"

#include <algorithm>

#include "platform/SdlGL.h"

void TScriptedPlatform::AdvanceMs(uint32_t ms) {
  Tick += ms;
  CounterValue += static_cast<int64_t>(ms) * (Frequency / 1000);
}

void TScriptedPlatform::AdvanceMicroseconds(int64_t us) {
  // The tick follows the counter in whole milliseconds.
  int64_t before = CounterValue / (Frequency / 1000);
  CounterValue += us * (Frequency / 1000000);
  int64_t after = CounterValue / (Frequency / 1000);
  Tick += static_cast<uint32_t>(after - before);
}

void TScriptedPlatform::Hold(int vk, bool held) {
  if (held && vk == VK_LBUTTON) ClickPending = true;
  if (held)
    HeldKeys.insert(vk);
  else
    HeldKeys.erase(vk);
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
  ClickPending = false;
  while (!PendingKeyDowns.empty()) {
    int vk = PendingKeyDowns.front();
    PendingKeyDowns.pop_front();
    if (sink.KeyDown) sink.KeyDown(vk);
  }
  if (CloseRequested && sink.CloseRequested) {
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
  TScriptedPlatform& ref = *backend;
  SetPlatformBackend(std::move(backend));
  return ref;
}

namespace {
class TNullAudio : public TAudioOutput {
public:
  explicit TNullAudio(TScriptedPlatform& platform) : Platform(platform), Last(platform.Tick) {}
  void Submit(const std::vector<TVoiceCommand>& commands) override {
    Mixer.Apply(commands);
    // Whole milliseconds of the virtual clock, a few at a time; none when a
    // test has set the clock back.
    const int32_t ms = std::clamp(static_cast<int32_t>(TickDiffUnsigned(Platform.Tick, Last)), 0, 1000);
    Last = Platform.Tick;
    const size_t frames = static_cast<size_t>(ms) * MixRate / 1000;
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
