// The mixer under the sound output: clips converted to its rate, voices
// panned and summed without cutting each other off, the channel budget (the
// quietest, then the oldest, gives way), the master volume, ambient loops
// that repeat and glide, and saturation instead of wrap-around.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Audio.h"

namespace {

TClipRef Constant(int16_t value, size_t frames) {
  std::vector<int16_t> s(frames, value);
  return MakeSoundClip(s.data(), s.size(), 1, MixRate);
}

TVoiceCommand Play(TClipRef clip, float left, float right) {
  TVoiceCommand c;
  c.Kind = TVoiceCommand::Play;
  c.Clip = std::move(clip);
  c.Left = left;
  c.Right = right;
  return c;
}

std::vector<int16_t> Mixed(TMixer& m, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  m.Mix(out.data(), frames);
  return out;
}

} // namespace

TEST(SoundMixer, ClipsAreConvertedToTheMixRate) {
  // 22050 Hz mono: twice as many frames, the new ones half-way between.
  const std::vector<int16_t> mono = {0, 1000, -1000};
  TClipRef c = MakeSoundClip(mono.data(), 3, 1, 22050);
  EXPECT_EQ(c->Samples, (std::vector<int16_t>{0, 500, 1000, 0, -1000, -1000}));
  // Stereo is averaged into mono.
  const std::vector<int16_t> stereo = {1000, 3000, -2000, 0};
  EXPECT_EQ(MakeSoundClip(stereo.data(), 2, 2, MixRate)->Samples, (std::vector<int16_t>{2000, -1000}));
  EXPECT_TRUE(MakeSoundClip(nullptr, 0, 1, MixRate)->Samples.empty());
}

TEST(SoundMixer, VoicesArePannedAndSummedAndEndWithTheirClips) {
  TMixer m;
  m.Apply(Play(Constant(10000, 100), 1.0f, 0.3f));
  m.Apply(Play(Constant(-4000, 50), 0.5f, 0.5f));
  const std::vector<int16_t> out = Mixed(m, 200);
  EXPECT_NEAR(out[0], 10000 - 2000, 2);
  EXPECT_NEAR(out[1], 3000 - 2000, 2);
  EXPECT_NEAR(out[2 * 60], 10000, 2); // the short one has ended, the long one goes on
  EXPECT_NEAR(out[2 * 60 + 1], 3000, 2);
  EXPECT_EQ(out[2 * 150], 0);
  EXPECT_EQ(m.SoundingVoices(), 0u);

  // The master volume scales the whole mix; many loud voices saturate.
  TVoiceCommand half;
  half.Kind = TVoiceCommand::Volume;
  half.Left = 0.5f;
  m.Apply(half);
  m.Apply(Play(Constant(10000, 10), 1, 1));
  EXPECT_NEAR(Mixed(m, 1)[0], 5000, 2);
  half.Left = 1;
  m.Apply(half);
  for (int i = 0; i < 8; ++i) m.Apply(Play(Constant(-20000, 10), 1, 1));
  EXPECT_EQ(Mixed(m, 1)[0], -32768);
}

TEST(SoundMixer, AFullMixerDropsTheQuietestThenTheOldest) {
  TMixer m;
  // The oldest voice is short: whether it is still in the mix shows after it
  // would have ended.
  m.Apply(Play(Constant(1000, 100), 0.5f, 0.5f));
  for (int i = 1; i < MixVoices; ++i) m.Apply(Play(Constant(1000, 1000), 0.5f, 0.5f));
  ASSERT_EQ(m.SoundingVoices(), static_cast<size_t>(MixVoices));
  // Quieter than every sounding voice: not started.
  m.Apply(Play(Constant(1000, 1000), 0.25f, 0.25f));
  // As loud as they are: takes the oldest one's place.
  m.Apply(Play(Constant(1000, 1000), 0.5f, 0.5f));
  EXPECT_EQ(m.SoundingVoices(), static_cast<size_t>(MixVoices));
  const std::vector<int16_t> out = Mixed(m, 200);
  EXPECT_NEAR(out[2 * 150], 1000 * 0.5 * MixVoices, 4);

  // A quieter voice among them is the first to go.
  TMixer q;
  for (int i = 0; i < MixVoices; ++i) q.Apply(Play(Constant(1000, 1000), i == 7 ? 0.1f : 0.5f, i == 7 ? 0.1f : 0.5f));
  q.Apply(Play(Constant(1000, 1000), 0.3f, 0.3f));
  EXPECT_NEAR(Mixed(q, 1)[0], 1000 * (0.5 * (MixVoices - 1) + 0.3), 4);
}

TEST(SoundMixer, LoopsRepeatGlideToNewGainsAndFadeOut) {
  TMixer m;
  TVoiceCommand loop;
  loop.Kind = TVoiceCommand::Loop;
  loop.Clip = Constant(8000, 30);
  loop.LoopId = 4;
  loop.Left = 1;
  loop.Right = 0;
  m.Apply(loop);
  // Fades in over the first block, then holds, on and on over the clip's end.
  std::vector<int16_t> out = Mixed(m, 100);
  EXPECT_LT(std::abs(out[0]), 200);
  EXPECT_NEAR(out[2 * 99], 8000, 2);
  out = Mixed(m, 100);
  EXPECT_NEAR(out[2 * 50], 8000, 2);
  EXPECT_EQ(out[2 * 50 + 1], 0);
  // A new placement glides there over the next block.
  loop.Left = 0.5f;
  m.Apply(loop);
  out = Mixed(m, 100);
  EXPECT_NEAR(out[2 * 49], 6000, 60);
  EXPECT_NEAR(out[2 * 99], 4000, 2);
  EXPECT_EQ(m.SoundingLoops(), 1u);
  // Stopped: fades out over one block and is gone.
  TVoiceCommand stop;
  stop.Kind = TVoiceCommand::StopLoop;
  stop.LoopId = 4;
  m.Apply(stop);
  out = Mixed(m, 100);
  EXPECT_LT(std::abs(out[2 * 99]), 50);
  EXPECT_EQ(m.SoundingLoops(), 0u);
}

TEST(SoundMixer, LoopsOfOneClipDoNotSoundInStep) {
  // Two fires playing the same clip: started together, they start at
  // different places in it, so that they do not add up sample for sample.
  std::vector<int16_t> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 30);
  const TClipRef clip = MakeSoundClip(ramp.data(), ramp.size(), 1, MixRate);
  std::vector<std::vector<int16_t>> heard;
  for (int32_t id : {1, 2}) {
    TMixer m;
    TVoiceCommand loop;
    loop.Kind = TVoiceCommand::Loop;
    loop.Clip = clip;
    loop.LoopId = id;
    loop.Left = loop.Right = 1;
    m.Apply(loop);
    Mixed(m, 10);
    heard.push_back(Mixed(m, 10));
  }
  EXPECT_NE(heard[0], heard[1]);
}
