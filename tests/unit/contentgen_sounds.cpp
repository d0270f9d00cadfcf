// The generated sound effects, measured as a listener would judge them: one
// for every effect the game plays, the same bytes on every run, clear but not
// harsh (peaks below full scale, no clipped samples, a level that is heard),
// no click at either end of a one-shot (faded to silence), and no seam where
// an ambient loop wraps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "contentgen/Content.h"
#include "sound/SoundEvents.h"
#include "world/Writers.h"

namespace {

double Db(double level) { return 20 * std::log10(level / 32768); }

bool IsLoop(const std::string& name) { return name == "brazier" || name == "forge"; }

} // namespace

TEST(GeneratedSounds, EveryEffectIsMadeTheSameWayEveryTime) {
  const std::vector<TSoundAsset> a = MakeSounds(), b = MakeSounds();
  std::map<std::string, const TWave*> made;
  for (const TSoundAsset& s : a) made[s.Name] = &s.Wave;
  for (const std::string& name : SoundEffectNames()) EXPECT_TRUE(made.count(name)) << name << " is not made";
  EXPECT_EQ(made.size(), SoundEffectNames().size());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(SerializeWave(a[i].Wave), SerializeWave(b[i].Wave)) << a[i].Name;
}

TEST(GeneratedSounds, LevelsFadesAndLoopSeams) {
  for (const TSoundAsset& s : MakeSounds()) {
    SCOPED_TRACE(s.Name);
    const std::vector<int16_t>& v = s.Wave.Samples;
    ASSERT_EQ(s.Wave.Channels, 1);
    ASSERT_EQ(s.Wave.SampleRate, SoundRate);
    const double seconds = static_cast<double>(v.size()) / SoundRate;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, IsLoop(s.Name) ? 5 : 1.2) << "short effects, loops of a few seconds";

    int peak = 0;
    double energy = 0;
    for (int16_t x : v) {
      peak = std::max(peak, std::abs(static_cast<int>(x)));
      energy += static_cast<double>(x) * x;
    }
    const double rms = std::sqrt(energy / static_cast<double>(v.size()));
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_LT(Db(peak), -1.0) << "no headroom";
    // The loops are quiet: several sound at once wherever the player stands.
    EXPECT_GT(Db(rms), IsLoop(s.Name) ? -38 : -27) << "too quiet to be heard";
    EXPECT_LT(Db(rms), IsLoop(s.Name) ? -28 : -14) << "too loud";

    if (IsLoop(s.Name)) {
      // The wrap is no bigger a step than the loop takes anywhere else.
      int largestStep = 0;
      for (size_t i = 1; i < v.size(); ++i) largestStep = std::max(largestStep, std::abs(v[i] - v[i - 1]));
      EXPECT_LE(std::abs(v.front() - v.back()), largestStep);
      continue;
    }
    EXPECT_EQ(v.front(), 0);
    EXPECT_EQ(v.back(), 0);
    // The last 10 ms fade: each sample within the share of the peak the fade
    // leaves at its place.
    const size_t fade = SoundRate / 100;
    for (size_t i = 0; i < fade; ++i)
      EXPECT_LE(std::abs(v[v.size() - 1 - i]), peak * static_cast<double>(i + 1) / fade + 1) << i << " from the end";
  }
}
