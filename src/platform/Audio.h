// Sound output behind the platform seam: the mixer (pure C++, no device) and
// the output a backend opens. The sound layer loads clips and hands each
// frame's voice commands to the output; the SDL output applies them under the
// device lock and mixes on the audio thread, the scripted one mixes into
// nothing at the pace of its virtual clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The mixer's rate: every clip is converted to it when it is loaded.
constexpr int32_t MixRate = 44100;
// One-shot effects sounding at once; beyond it the quietest (the oldest of
// equally quiet ones) gives way.
constexpr int32_t MixVoices = 16;
// Ambient loops sounding at once (they do not take one-shot voices).
constexpr int32_t MixLoops = 8;

// A mono sound at MixRate, shared by every voice that plays it.
struct TSoundClip {
  std::vector<int16_t> Samples;
};
using TClipRef = std::shared_ptr<const TSoundClip>;

// Converts interleaved 16-bit samples of any rate and 1 or 2 channels to a
// mono clip at MixRate (channels averaged, linear interpolation).
TClipRef MakeSoundClip(const int16_t* samples, size_t frames, int32_t channels, int32_t rate);

// What a frame asks of the mixer. Gains are per channel, 0 to 1 (more than 1
// is cut to 1).
struct TVoiceCommand {
  enum TKind : uint8_t { Play, Loop, StopLoop, Volume };
  TKind Kind = Play;
  TClipRef Clip;             // Play, Loop
  int32_t LoopId = 0;        // Loop, StopLoop: the caller's name for the loop
  float Left = 0, Right = 0; // Play, Loop; Volume: Left is the master volume
};

class TMixer {
public:
  void Apply(const TVoiceCommand& c);
  void Apply(const std::vector<TVoiceCommand>& commands) {
    for (const TVoiceCommand& c : commands) Apply(c);
  }
  // Adds every sounding voice into frames stereo frames (interleaved left,
  // right), overwriting out. Loop gains glide to a new value over one block,
  // so that a moving listener does not click.
  void Mix(int16_t* out, size_t frames);

  size_t SoundingVoices() const { return Voices.size(); }
  size_t SoundingLoops() const { return Loops.size(); }
  float MasterVolume() const { return Master; }

private:
  struct TVoice {
    TClipRef Clip;
    size_t Pos = 0;
    float Left = 0, Right = 0;
    uint64_t Started = 0;
  };
  struct TLoopVoice {
    TClipRef Clip;
    int32_t Id = 0;
    size_t Pos = 0;
    float Left = 0, Right = 0;             // heard in the last block
    float TargetLeft = 0, TargetRight = 0; // to be reached by the end of the next
    bool Stopping = false;
  };
  void StartVoice(const TVoiceCommand& c);
  void SetLoop(const TVoiceCommand& c);

  std::vector<TVoice> Voices;
  std::vector<TLoopVoice> Loops;
  std::vector<float> Sum;
  uint64_t Sequence = 0;
  float Master = 1;
};

// An open audio device. Commands are applied between two mixed blocks, all of
// one Submit together.
class TAudioOutput {
public:
  virtual ~TAudioOutput() = default;
  virtual void Submit(const std::vector<TVoiceCommand>& commands) = 0;
};

// The SDL device (SdlAudio.cpp): the default output at MixRate, 16-bit
// stereo; null with the reason when there is none or it cannot be opened.
std::unique_ptr<TAudioOutput> OpenSdlAudio(std::string& error);
