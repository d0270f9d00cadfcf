// The cost of sound. "Observe" is the main thread's part of a frame: the
// observer on the default level (its braziers within hearing of the start)
// and the commands it hands over. "Mix" is the audio thread's: one device
// block of 512 frames (11.6 ms of sound) with a number of one-shot voices
// and the full set of ambient loops, against the block's own length.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/ScriptedPlatform.h"
#include "sound/SoundEvents.h"
#include "state/GameState.h"
#include "support/Summary.h"

namespace {

constexpr size_t BlockFrames = 512;

TClipRef Noise(size_t frames, uint32_t seed) {
  std::vector<int16_t> s(frames);
  for (int16_t& x : s) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<int16_t>(seed >> 18);
  }
  return MakeSoundClip(s.data(), s.size(), 1, MixRate);
}

void BM_Observe(benchmark::State& state) {
  ResetGameState();
  GameMap = std::make_unique<TMap>();
  GameMap->LoadFromFile(VRESK_BIN_DIR "/data/Maps/E1M1");
  PlayerHealth = 100;
  TSoundObserver observer;
  size_t loops = 0;
  bool step = false;
  for (auto _ : state) {
    // A little step to and fro each frame, so that the placements change.
    step = !step;
    PlayerX = step ? 0.01 : 0;
    const TSoundFrame f = observer.Observe();
    loops = f.Ambience.size();
    benchmark::DoNotOptimize(f.Ambience.data());
  }
  state.counters["loops"] = static_cast<double>(loops);
  ResetGameState();
}

void BM_Mix(benchmark::State& state, int voices) {
  TMixer m;
  const TClipRef oneShot = Noise(MixRate * 10, 7), loop = Noise(MixRate * 3, 9);
  for (int i = 0; i < MixLoops; ++i) {
    TVoiceCommand c;
    c.Kind = TVoiceCommand::Loop;
    c.Clip = loop;
    c.LoopId = i;
    c.Left = 0.3f;
    c.Right = 0.2f;
    m.Apply(c);
  }
  std::vector<int16_t> out(BlockFrames * 2);
  for (auto _ : state) {
    // Keep the one-shots sounding: the long clip outlasts every run.
    while (m.SoundingVoices() < static_cast<size_t>(voices)) {
      TVoiceCommand c;
      c.Kind = TVoiceCommand::Play;
      c.Clip = oneShot;
      c.Left = 0.5f;
      c.Right = 0.5f;
      m.Apply(c);
    }
    m.Mix(out.data(), BlockFrames);
    benchmark::DoNotOptimize(out.data());
  }
}

} // namespace

int main(int argc, char** argv) {
  // The default level's plants draw their phases while it loads.
  UseScriptedPlatform();
  benchmark::RegisterBenchmark("Sound/Observe/E1M1", BM_Observe)->Unit(benchmark::kMicrosecond);
  for (int voices : {0, 4, MixVoices})
    benchmark::RegisterBenchmark(("Sound/Mix/voices" + std::to_string(voices)).c_str(), BM_Mix, voices)
        ->Unit(benchmark::kMicrosecond);
  return RunBenchmarks(argc, argv, [](const TSummaryReporter& report) {
    if (report.Has("Sound/Observe/E1M1")) {
      std::printf("summary: sound observer, a frame on E1M1: %s\n",
                  Readable(report.Seconds("Sound/Observe/E1M1")).c_str());
      PrintFigure("sound.observe", report.Seconds("Sound/Observe/E1M1"));
    }
    const double block = static_cast<double>(BlockFrames) / MixRate;
    for (int voices : {0, 4, MixVoices}) {
      const std::string name = "Sound/Mix/voices" + std::to_string(voices);
      if (!report.Has(name)) continue;
      const double t = report.Seconds(name);
      std::printf("summary: mixing a block of %s with %d voices and %d loops: %s, %.2f %% of the block\n",
                  Readable(block).c_str(), voices, MixLoops, Readable(t).c_str(), 100 * t / block);
      PrintFigure("sound.mix.voices" + std::to_string(voices), t);
    }
  });
}
