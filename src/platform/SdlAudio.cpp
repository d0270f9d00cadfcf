// The SDL audio device: SDL's default output opened at the mixer's format
// (SDL converts where the hardware differs); the mixer runs in SDL's audio
// callback on the audio thread, and each frame's commands are applied under
// the device lock between two callbacks.
#include <SDL.h>

#include <cstdio>

#include "platform/Audio.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The sound libraries under SDL (ALSA's) print complaints of their own on
// stderr when there is no device; the game says it once, in one line with
// SDL's reason. Standard error goes to /dev/null while the device is opened.
class TQuietStderr {
public:
  TQuietStderr() {
#ifndef _WIN32
    std::fflush(stderr);
    Saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Saved >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
#endif
  }
  ~TQuietStderr() {
#ifndef _WIN32
    if (Saved < 0) return;
    std::fflush(stderr);
    ::dup2(Saved, 2);
    ::close(Saved);
#endif
  }
  TQuietStderr(const TQuietStderr&) = delete;
  TQuietStderr& operator=(const TQuietStderr&) = delete;

private:
  int Saved = -1;
};

class TSdlAudio : public TAudioOutput {
public:
  ~TSdlAudio() override {
    if (Device) SDL_CloseAudioDevice(Device);
  }

  bool Open(std::string& error) {
    TQuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = MixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 12 ms a block: short enough that an effect starts within the
    // frame after the one that caused it.
    want.samples = 512;
    want.callback = &TSdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Device == 0) {
      error = SDL_GetError();
      return false;
    }
    SDL_PauseAudioDevice(Device, 0);
    return true;
  }

  void Submit(const std::vector<TVoiceCommand>& commands) override {
    if (commands.empty()) return;
    SDL_LockAudioDevice(Device);
    Mixer.Apply(commands);
    SDL_UnlockAudioDevice(Device);
  }

private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<TSdlAudio*>(self);
    audio->Mixer.Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
  }

  SDL_AudioDeviceID Device = 0;
  TMixer Mixer;
};

} // namespace

std::unique_ptr<TAudioOutput> OpenSdlAudio(std::string& error) {
  auto audio = std::make_unique<TSdlAudio>();
  if (!audio->Open(error)) return nullptr;
  return audio;
}
