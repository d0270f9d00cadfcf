// The mixer: one-shot voices and ambient loops summed in floating point and
// saturated to 16 bits. It runs on the audio thread in the game, so Mix
// allocates nothing once its buffer has grown to the device's block size.
#include "platform/Audio.h"

#include <algorithm>

namespace {
float Unit(float g) { return g < 0 ? 0 : g > 1 ? 1 : g; }
float Loudness(float l, float r) { return std::max(l, r); }
// Where a loop starts in its clip, spread by its name: the braziers of a
// room all play one clip, and started in step they would add up to one loud
// fire instead of several quiet ones.
size_t LoopStart(int32_t id, size_t size) {
  return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * 2654435761u) % size);
}
} // namespace

TClipRef MakeSoundClip(const int16_t* samples, size_t frames, int32_t channels, int32_t rate) {
  auto clip = std::make_shared<TSoundClip>();
  if (!samples || frames == 0 || channels < 1 || rate <= 0) return clip;
  const size_t ch = static_cast<size_t>(channels);
  auto mono = [&](size_t i) {
    int32_t sum = 0;
    for (size_t c = 0; c < ch; ++c) sum += samples[i * ch + c];
    return static_cast<double>(sum) / static_cast<double>(ch);
  };
  const size_t out = static_cast<size_t>((static_cast<uint64_t>(frames) * MixRate + static_cast<uint64_t>(rate) - 1) /
                                         static_cast<uint64_t>(rate));
  clip->Samples.resize(out);
  for (size_t j = 0; j < out; ++j) {
    // Position j / MixRate seconds, in source frames: whole part and fraction.
    const uint64_t num = static_cast<uint64_t>(j) * static_cast<uint64_t>(rate);
    const size_t i = static_cast<size_t>(num / MixRate);
    const double frac = static_cast<double>(num % MixRate) / MixRate;
    const double a = mono(std::min(i, frames - 1)), b = mono(std::min(i + 1, frames - 1));
    clip->Samples[j] = static_cast<int16_t>(std::clamp(a + (b - a) * frac, -32768.0, 32767.0));
  }
  return clip;
}

void TMixer::Apply(const TVoiceCommand& c) {
  switch (c.Kind) {
  case TVoiceCommand::Play: StartVoice(c); break;
  case TVoiceCommand::Loop: SetLoop(c); break;
  case TVoiceCommand::StopLoop:
    for (TLoopVoice& l : Loops)
      if (l.Id == c.LoopId) {
        l.Stopping = true;
        l.TargetLeft = l.TargetRight = 0;
      }
    break;
  case TVoiceCommand::Volume: Master = Unit(c.Left); break;
  }
}

void TMixer::StartVoice(const TVoiceCommand& c) {
  if (!c.Clip || c.Clip->Samples.empty()) return;
  TVoice v{c.Clip, 0, Unit(c.Left), Unit(c.Right), ++Sequence};
  if (Voices.size() < static_cast<size_t>(MixVoices)) {
    Voices.push_back(std::move(v));
    return;
  }
  // Full: the quietest voice gives way, the oldest of equally quiet ones; a
  // new effect quieter than all of them is not started.
  auto victim = std::min_element(Voices.begin(), Voices.end(), [](const TVoice& a, const TVoice& b) {
    const float la = Loudness(a.Left, a.Right), lb = Loudness(b.Left, b.Right);
    return la < lb || (la == lb && a.Started < b.Started);
  });
  if (Loudness(v.Left, v.Right) < Loudness(victim->Left, victim->Right)) return;
  *victim = std::move(v);
}

void TMixer::SetLoop(const TVoiceCommand& c) {
  for (TLoopVoice& l : Loops)
    if (l.Id == c.LoopId) {
      l.TargetLeft = Unit(c.Left);
      l.TargetRight = Unit(c.Right);
      l.Stopping = false;
      if (c.Clip && !c.Clip->Samples.empty() && c.Clip != l.Clip) {
        l.Clip = c.Clip;
        l.Pos = LoopStart(c.LoopId, c.Clip->Samples.size());
      }
      return;
    }
  if (!c.Clip || c.Clip->Samples.empty() || Loops.size() >= static_cast<size_t>(MixLoops)) return;
  // A new loop fades in from silence over its first block.
  TLoopVoice l;
  l.Clip = c.Clip;
  l.Id = c.LoopId;
  l.Pos = LoopStart(c.LoopId, c.Clip->Samples.size());
  l.TargetLeft = Unit(c.Left);
  l.TargetRight = Unit(c.Right);
  Loops.push_back(std::move(l));
}

void TMixer::Mix(int16_t* out, size_t frames) {
  if (frames == 0) return;
  Sum.assign(frames * 2, 0.0f);
  constexpr float Scale = 1.0f / 32768.0f;
  for (TVoice& v : Voices) {
    const std::vector<int16_t>& s = v.Clip->Samples;
    const size_t n = std::min(frames, s.size() - v.Pos);
    for (size_t i = 0; i < n; ++i) {
      const float x = s[v.Pos + i] * Scale;
      Sum[2 * i] += x * v.Left;
      Sum[2 * i + 1] += x * v.Right;
    }
    v.Pos += n;
  }
  Voices.erase(
      std::remove_if(Voices.begin(), Voices.end(), [](const TVoice& v) { return v.Pos >= v.Clip->Samples.size(); }),
      Voices.end());

  const float step = 1.0f / static_cast<float>(frames);
  for (TLoopVoice& l : Loops) {
    const std::vector<int16_t>& s = l.Clip->Samples;
    const float dl = (l.TargetLeft - l.Left) * step, dr = (l.TargetRight - l.Right) * step;
    for (size_t i = 0; i < frames; ++i) {
      const float x = s[l.Pos] * Scale;
      const float k = static_cast<float>(i + 1);
      Sum[2 * i] += x * (l.Left + dl * k);
      Sum[2 * i + 1] += x * (l.Right + dr * k);
      if (++l.Pos == s.size()) l.Pos = 0;
    }
    l.Left = l.TargetLeft;
    l.Right = l.TargetRight;
  }
  Loops.erase(std::remove_if(Loops.begin(), Loops.end(), [](const TLoopVoice& l) { return l.Stopping; }), Loops.end());

  for (size_t i = 0; i < frames * 2; ++i) {
    const float y = Sum[i] * Master * 32767.0f;
    out[i] = static_cast<int16_t>(y > 32767.0f ? 32767 : y < -32768.0f ? -32768 : static_cast<int32_t>(y));
  }
}
