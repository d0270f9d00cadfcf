// The sound effects of the default data pack, synthesised in integer
// arithmetic only (a polynomial sine, a shift-register noise, one-pole
// filters, linear sweeps and envelopes), so that every machine writes the
// same bytes. Each one-shot is normalised to its peak level and faded in and
// out; each ambient loop is cross-faded into its own start, so it repeats
// without a seam.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "contentgen/Content.h"
#include "world/Definitions.h"

namespace {

constexpr int32_t Rate = SoundRate;
constexpr int64_t Full = 32767;

int32_t Samples(int32_t ms) { return Rate * ms / 1000; }

// sin(2 pi phase / 2^32) in Q15, from the odd quintic a u - b u^3 + c u^5 on
// a quarter wave, with a = pi / 2 and b, c chosen so that it reaches 1 with a
// level top (error below 0.1 % of full scale).
int32_t Sine(uint32_t phase) {
  const uint32_t quarter = phase >> 30;
  int64_t u = static_cast<int64_t>((phase >> 15) & 0x7fff); // 0 .. 32767 within the quarter
  if (quarter & 1) u = 32768 - u;
  const int64_t u2 = u * u >> 15;
  constexpr int64_t A = 1686629713, B = 688904866, C = 76016977; // Q30
  int64_t v = B - (C * u2 >> 15);
  v = A - (v * u2 >> 15);
  int64_t s = v * u >> 30; // Q15
  if (s > Full) s = Full;
  return static_cast<int32_t>(quarter & 2 ? -s : s);
}

// The phase step of a tone of hz / 100 hertz.
uint32_t Step(int64_t centiHz) { return static_cast<uint32_t>((centiHz << 32) / (static_cast<int64_t>(Rate) * 100)); }

class TNoise {
public:
  explicit TNoise(uint32_t seed) : S(seed ? seed : 1) {}
  int32_t Next() { // -32768 .. 32767
    S ^= S << 13;
    S ^= S >> 17;
    S ^= S << 5;
    return static_cast<int32_t>(S >> 16) - 32768;
  }
  uint32_t Below(uint32_t n) { return (Next() + 32768) % n; }

private:
  uint32_t S;
};

// One-pole low-pass with a Q16 coefficient (65536 passes everything).
class TLowPass {
public:
  explicit TLowPass(int32_t k) : K(k) {}
  int32_t operator()(int32_t x) {
    Y += (static_cast<int64_t>(x) - Y) * K >> 16;
    return static_cast<int32_t>(Y);
  }
  int32_t K;

private:
  int64_t Y = 0;
};

// An exponential decay with time constant tauMs, in Q30 (1 - 1/n per sample).
class TDecay {
public:
  explicit TDecay(int32_t tauMs) : Factor((int64_t(1) << 30) - (int64_t(1) << 30) / std::max(1, Samples(tauMs))) {}
  int32_t operator()() { // Q15
    const int32_t now = static_cast<int32_t>(Level >> 15);
    Level = Level * Factor >> 30;
    return now;
  }

private:
  int64_t Factor;
  int64_t Level = int64_t(1) << 30;
};

int32_t Mul(int32_t a, int32_t q15) { return static_cast<int32_t>(static_cast<int64_t>(a) * q15 >> 15); }

// A linear rise over attackMs, from 0 to Q15 one.
int32_t Rise(int32_t i, int32_t attackMs) {
  const int32_t n = std::max(1, Samples(attackMs));
  return i >= n ? 32768 : static_cast<int32_t>(static_cast<int64_t>(i) * 32768 / n);
}

// A tone sweeping linearly from hz0 to hz1 (in centihertz) over n samples,
// with harmonics 1 .. harmonics at 1 / h: a buzz, brighter with more.
struct TBuzz {
  int64_t From, To;
  int32_t Harmonics;
  int32_t Length;
  uint32_t Phase = 0;
  int32_t operator()(int32_t i) {
    const int64_t hz = From + (To - From) * i / std::max(1, Length);
    Phase += Step(hz);
    int64_t sum = 0;
    for (int32_t h = 1; h <= Harmonics; ++h) sum += Sine(Phase * static_cast<uint32_t>(h)) / h;
    return static_cast<int32_t>(sum * 2 / 3);
  }
};

// Peak-normalised to peakPermille of full scale, faded in and out.
TWave Finish(std::vector<int32_t> raw, int32_t peakPermille, int32_t fadeInMs, int32_t fadeOutMs) {
  int64_t peak = 1;
  for (int32_t s : raw) peak = std::max<int64_t>(peak, s < 0 ? -static_cast<int64_t>(s) : s);
  const int32_t n = static_cast<int32_t>(raw.size());
  const int32_t in = std::max(1, Samples(fadeInMs)), out = std::max(1, Samples(fadeOutMs));
  TWave w;
  w.SampleRate = Rate;
  w.Channels = 1;
  w.Samples.resize(raw.size());
  for (int32_t i = 0; i < n; ++i) {
    int64_t v = static_cast<int64_t>(raw[static_cast<size_t>(i)]) * Full * peakPermille / (peak * 1000);
    if (i < in) v = v * i / in;
    if (n - 1 - i < out) v = v * (n - 1 - i) / out;
    w.Samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp<int64_t>(v, -Full, Full));
  }
  return w;
}

// Made crossFadeMs longer than it is to be, then its tail is blended into its
// head: the last sample leads on into the first.
TWave FinishLoop(std::vector<int32_t> raw, int32_t crossFadeMs, int32_t peakPermille) {
  const int32_t f = Samples(crossFadeMs);
  const int32_t n = static_cast<int32_t>(raw.size()) - f;
  std::vector<int32_t> loop(raw.begin(), raw.begin() + n);
  for (int32_t i = 0; i < f; ++i)
    loop[static_cast<size_t>(i)] = static_cast<int32_t>(
        (static_cast<int64_t>(raw[static_cast<size_t>(i)]) * i +
         static_cast<int64_t>(raw[static_cast<size_t>(n + i)]) * (f - i)) /
        f);
  TWave w = Finish(std::move(loop), peakPermille, 0, 0);
  return w;
}

// Noise shaped by a decay, through a low-pass of coefficient k.
std::vector<int32_t> Burst(int32_t ms, int32_t tauMs, int32_t k, uint32_t seed) {
  TNoise noise(seed);
  TLowPass lp(k);
  TDecay env(tauMs);
  std::vector<int32_t> out(static_cast<size_t>(Samples(ms)));
  for (int32_t& s : out) s = Mul(lp(noise.Next()), env());
  return out;
}

// A falling sine thump.
std::vector<int32_t> Thump(int32_t ms, int64_t fromCentiHz, int64_t toCentiHz, int32_t tauMs) {
  TBuzz tone{fromCentiHz, toCentiHz, 1, Samples(ms)};
  TDecay env(tauMs);
  std::vector<int32_t> out(static_cast<size_t>(Samples(ms)));
  for (int32_t i = 0; i < static_cast<int32_t>(out.size()); ++i) out[static_cast<size_t>(i)] = Mul(tone(i), env());
  return out;
}

// a + b x weight (Q15), starting at offsetMs into a; a grows to fit.
void AddInto(std::vector<int32_t>& a, const std::vector<int32_t>& b, int32_t weight, int32_t offsetMs = 0) {
  const size_t at = static_cast<size_t>(Samples(offsetMs));
  if (a.size() < at + b.size()) a.resize(at + b.size(), 0);
  for (size_t i = 0; i < b.size(); ++i) a[at + i] += Mul(b[i], weight);
}

constexpr int32_t Q(double share) { return static_cast<int32_t>(share * 32768); }

TWave Shot() {
  // A bright crack, the report's noise and a falling thump under it.
  std::vector<int32_t> s = Burst(450, 70, 30000, 11);
  AddInto(s, Burst(12, 4, 65536, 12), Q(0.6));
  AddInto(s, Thump(400, 16000, 4500, 90), Q(0.9));
  return Finish(std::move(s), 850, 1, 60);
}

// A growl: a buzz with a tremble, rising in and dying away, over breath.
TWave Growl(int32_t ms, int64_t fromCentiHz, int64_t toCentiHz, int32_t harmonics, int32_t trembleHz, uint32_t seed,
            int32_t peak) {
  const int32_t n = Samples(ms);
  TBuzz voice{fromCentiHz, toCentiHz, harmonics, n};
  uint32_t tremble = 0;
  TNoise breathNoise(seed);
  TLowPass breath(6000);
  TDecay tail(ms / 3);
  std::vector<int32_t> s(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    tremble += Step(trembleHz * 100);
    const int32_t am = 32768 - Mul(Sine(tremble) + 32768, Q(0.18));
    const int32_t x = Mul(voice(i), am) + Mul(breath(breathNoise.Next()), Q(0.35));
    s[static_cast<size_t>(i)] = Mul(Mul(x, Rise(i, 60)), tail());
  }
  return Finish(std::move(s), peak, 5, 120);
}

TWave Notice(int32_t kind) {
  switch (kind) {
  case 0: return Growl(650, 11000, 9000, 6, 23, 21, 600);
  case 1: return Growl(750, 8000, 6500, 7, 17, 22, 600);
  default: return Growl(700, 15000, 9500, 6, 29, 23, 620);
  }
}

TWave Attack(int32_t kind) {
  // A short snarl ending in the snap of the jaws.
  const int64_t base = kind == 0 ? 16000 : kind == 1 ? 12000 : 21000;
  TWave snarl = Growl(300, base, base * 3 / 4, 5, 47, 31 + static_cast<uint32_t>(kind), 700);
  std::vector<int32_t> s(snarl.Samples.begin(), snarl.Samples.end());
  AddInto(s, Burst(30, 6, 50000, 41 + static_cast<uint32_t>(kind)), Q(0.7), 180);
  return Finish(std::move(s), 700, 3, 40);
}

TWave Hurt() {
  const int32_t n = Samples(320);
  TBuzz voice{17000, 12000, 4, n};
  TDecay env(90);
  std::vector<int32_t> s(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) s[static_cast<size_t>(i)] = Mul(Mul(voice(i), Rise(i, 15)), env());
  return Finish(std::move(s), 550, 3, 60);
}

TWave Death() { return Growl(1100, 19000, 7000, 5, 9, 51, 600); }

TWave GoreHit() {
  std::vector<int32_t> s = Burst(220, 45, 9000, 61);
  AddInto(s, Thump(180, 9000, 6000, 40), Q(0.5));
  return Finish(std::move(s), 550, 2, 50);
}

TWave GoreKill() {
  std::vector<int32_t> s = Burst(260, 60, 8000, 71);
  AddInto(s, Burst(260, 50, 7000, 72), Q(0.8), 110);
  AddInto(s, Thump(400, 7000, 3500, 110), Q(0.9));
  return Finish(std::move(s), 700, 2, 80);
}

TWave Jump() {
  // A soft rush of air, brightening as it rises.
  const int32_t n = Samples(220);
  TNoise noise(81);
  TLowPass lp(2000);
  TDecay env(70);
  std::vector<int32_t> s(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    lp.K = 2000 + 14000 * i / n;
    s[static_cast<size_t>(i)] = Mul(Mul(lp(noise.Next()), Rise(i, 40)), env());
  }
  return Finish(std::move(s), 300, 5, 60);
}

TWave Land(bool hard) {
  if (!hard) {
    std::vector<int32_t> s = Thump(200, 9500, 5000, 50);
    AddInto(s, Burst(120, 25, 12000, 91), Q(0.5));
    return Finish(std::move(s), 500, 1, 50);
  }
  // Heavier and lower, with a knock of the gear a moment after.
  std::vector<int32_t> s = Thump(420, 8000, 3500, 110);
  AddInto(s, Burst(220, 60, 14000, 92), Q(0.7));
  AddInto(s, Thump(200, 9000, 5000, 40), Q(0.35), 95);
  return Finish(std::move(s), 750, 1, 80);
}

TWave Footstep(bool running) {
  std::vector<int32_t> s = Burst(120, running ? 15 : 18, running ? 16000 : 9000, running ? 101 : 102);
  AddInto(s, Thump(120, 12000, 8000, 25), Q(running ? 0.5 : 0.6));
  return Finish(std::move(s), running ? 450 : 350, 1, 40);
}

// Embers: a low rustle with crackles strewn over it.
TWave Fire(int32_t ms, int32_t rumbleK, int32_t crackles, int32_t bellowsCentiHz, uint32_t seed, int32_t peak) {
  constexpr int32_t CrossFadeMs = 150;
  const int32_t n = Samples(ms + CrossFadeMs);
  TNoise noise(seed), crackleNoise(seed + 1), when(seed + 2);
  TLowPass rumble(rumbleK), rumble2(rumbleK);
  std::vector<int32_t> s(static_cast<size_t>(n));
  uint32_t bellows = 0;
  int32_t crackleLeft = 0, crackleLevel = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t x = rumble2(rumble(noise.Next())) * 3;
    if (bellowsCentiHz > 0) {
      bellows += Step(bellowsCentiHz);
      x = Mul(x, 20000 + Mul(Sine(bellows), 12000));
    }
    // A crackle starts now and then and decays over a few milliseconds.
    if (crackleLeft == 0 && when.Below(static_cast<uint32_t>(Rate)) < static_cast<uint32_t>(crackles)) {
      crackleLeft = Samples(3) + static_cast<int32_t>(when.Below(static_cast<uint32_t>(Samples(6))));
      crackleLevel = 8000 + static_cast<int32_t>(when.Below(20000));
    }
    if (crackleLeft > 0) {
      --crackleLeft;
      x += Mul(crackleNoise.Next(), crackleLevel) * crackleLeft / std::max(1, Samples(9));
    }
    s[static_cast<size_t>(i)] = x;
  }
  return FinishLoop(std::move(s), CrossFadeMs, peak);
}

} // namespace

std::vector<TSoundAsset> MakeSounds() {
  std::vector<TSoundAsset> out = {
      {"shot", Shot()},
      {"hurt", Hurt()},
      {"death", Death()},
      {"gore_hit", GoreHit()},
      {"gore_kill", GoreKill()},
      {"jump", Jump()},
      {"land", Land(false)},
      {"land_hard", Land(true)},
      {"step_walk", Footstep(false)},
      {"step_run", Footstep(true)},
      {"brazier", Fire(3000, 1500, 9, 0, 111, 160)},
      {"forge", Fire(4000, 700, 4, 45, 121, 200)},
  };
  for (int32_t k = 0; k < MonsterKinds; ++k) {
    out.push_back({"monster_" + std::to_string(k) + "_notice", Notice(k)});
    out.push_back({"monster_" + std::to_string(k) + "_attack", Attack(k)});
  }
  return out;
}
