// The sound driver: opens the output on the first frame with sound on, loads
// the effects, and hands each frame's events and ambience to the mixer. No
// device, or one that fails to open, is said once on stderr and the game plays
// on silently; so is an effect that is missing or refused, which stays silent.
#include "sound/Sound.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "assets/DataPath.h"
#include "platform/Platform.h"
#include "platform/PrintableText.h"
#include "state/GameState.h"
#include "world/DataError.h"
#include "world/Wave.h"

bool SoundEnabled = false;
int32_t SoundVolume = 100;
std::function<void(const TSoundFrame&)> SoundFrameSink;

namespace {

// The player's own sounds are centred, at the gain the observer gave.
constexpr float CentredBalance = 1.0f;
// Panning keeps the near ear at full gain and lowers the far one, never below
// this share, so a sound on one side is still heard faintly on the other.
constexpr double FarEarShare = 0.3;

struct TSoundState {
  bool Opened = false;
  std::unique_ptr<TAudioOutput> Output;
  std::map<std::string, TClipRef> Clips;
  TSoundObserver Observer;
  std::set<int32_t> Loops; // the ambient loops sounding
  int32_t Volume = -1;
};

TSoundState& State() {
  static TSoundState s;
  return s;
}

void LoadClips(TSoundState& s) {
  for (const std::string& name : SoundEffectNames()) {
    try {
      const TWave w = LoadWaveFile(SoundFilePath(name));
      s.Clips[name] = MakeSoundClip(w.Samples.data(), w.FrameCount(), w.Channels, w.SampleRate);
    } catch (const TDataError& e) {
      std::fprintf(stderr, "vresk: sound %s left out: %s\n", name.c_str(), PrintableText(e.what()).c_str());
    }
  }
}

void OpenOutput(TSoundState& s) {
  s.Opened = true;
  std::string error;
  s.Output = PlatformBackend().OpenAudio(error);
  if (!s.Output) {
    std::fprintf(stderr, "vresk: no sound: %s\n", PrintableText(error).c_str());
    return;
  }
  LoadClips(s);
}

TVoiceCommand Voice(TVoiceCommand::TKind kind, const TClipRef& clip, const TPlacement& where, bool placed) {
  TVoiceCommand c;
  c.Kind = kind;
  c.Clip = clip;
  const double g = where.Gain;
  if (!placed) {
    c.Left = c.Right = static_cast<float>(g) * CentredBalance;
    return c;
  }
  const double pan = where.Pan;
  c.Left = static_cast<float>(g * (pan > 0 ? 1 - (1 - FarEarShare) * pan : 1));
  c.Right = static_cast<float>(g * (pan < 0 ? 1 + (1 - FarEarShare) * pan : 1));
  return c;
}

TClipRef ClipOf(const TSoundState& s, const std::string& name) {
  auto it = s.Clips.find(name);
  return it == s.Clips.end() ? nullptr : it->second;
}

std::vector<TVoiceCommand> Commands(TSoundState& s, const TSoundFrame& frame) {
  std::vector<TVoiceCommand> out;
  if (s.Volume != SoundVolume) {
    s.Volume = SoundVolume;
    TVoiceCommand v;
    v.Kind = TVoiceCommand::Volume;
    v.Left = static_cast<float>(SoundVolume < 0 ? 0 : SoundVolume > 100 ? 100 : SoundVolume) / 100.0f;
    out.push_back(v);
  }
  for (const TSoundEvent& e : frame.Events)
    if (TClipRef clip = ClipOf(s, e.Name); clip && e.Where.Gain > 0)
      out.push_back(Voice(TVoiceCommand::Play, clip, e.Where, e.Placed));
  std::set<int32_t> now;
  for (const TAmbientSound& a : frame.Ambience) {
    TClipRef clip = ClipOf(s, a.Name);
    if (!clip) continue;
    TVoiceCommand c = Voice(TVoiceCommand::Loop, clip, a.Where, true);
    c.LoopId = a.Id;
    out.push_back(c);
    now.insert(a.Id);
  }
  for (int32_t id : s.Loops)
    if (!now.count(id)) {
      TVoiceCommand c;
      c.Kind = TVoiceCommand::StopLoop;
      c.LoopId = id;
      out.push_back(c);
    }
  s.Loops = std::move(now);
  return out;
}

} // namespace

std::string SoundFilePath(const std::string& name) { return ResolveDataPath(AppDir, "data\\sounds\\" + name + ".wav"); }

void UpdateSound() {
  if (!SoundEnabled) return;
  TSoundState& s = State();
  if (!s.Opened) OpenOutput(s);
  const TSoundFrame frame = s.Observer.Observe();
  if (SoundFrameSink) SoundFrameSink(frame);
  if (s.Output) s.Output->Submit(Commands(s, frame));
}

void SoundLevelChanged() { State().Observer.Forget(); }

void ResetSound() {
  TSoundState& s = State();
  s.Output.reset();
  s = TSoundState{};
}
