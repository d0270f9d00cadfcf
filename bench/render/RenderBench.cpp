// RenderFrame at 1920 x 1080 on the default content pack, loaded by the game's
// own start-up steps: the map as it starts, the same with a full gore list,
// and a stress scene of 60 monsters and 30 gores in view, standing and
// animated; the impostor passes alone too. Each with the literal frame
// (straightforward impostor passes, LiteralFrame) and the two fast ways of
// copying with the frame's shortcuts (the game takes the faster copy for its
// driver). glFinish closes each frame so that the rasteriser's work is
// counted, not only the submission of the calls; no frame is swapped (the
// frame with its swap is bench_walk's).
// VRESK_BENCH_ROOT names another directory holding a data/ pack to compare;
// VRESK_BENCH_SNAPSHOT names a PNG file that receives the first frame, so that
// a faster path can be checked by eye against this one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "state/GameState.h"
#include "app/Unit1.h"
#include "assets/Picture.h"
#include "assets/DataPath.h"
#include "assets/Startup.h"
#include "assets/Textures.h"
#include "render/Frame.h"
#include "render/Impostors.h"
#include "support/GLContext.h"
#include "support/StressCrowd.h"
#include "support/Summary.h"
#include "world/DataError.h"

namespace {

struct TLoadedGame {
  std::unique_ptr<TGLTestContext> Context;
  std::unique_ptr<TForm1> Form;
  std::string Error;
};

// Loaded once for all benchmarks; an error is reported by each of them.
TLoadedGame& Game() {
  static TLoadedGame game = [] {
    TLoadedGame g;
    try {
      g.Context = std::make_unique<TGLTestContext>(1920, 1080);
      ResetGameState();
      GraphicsEnabled = true;
      const char* root = std::getenv("VRESK_BENCH_ROOT");
      AppDir = std::string(root && *root ? root : VRESK_BIN_DIR) + "/";
      if (!DataFileExists(ResolveDataPath(AppDir + MapFile)))
        throw TDataError("no content pack under " + AppDir + "data (build the content first)");
      g.Form = std::make_unique<TForm1>();
      Form1 = g.Form.get();
      LoadModels();
      LoadTextures();
      StartMap();
      CheckLoadedData();
      ViewWidth = 1920;
      ViewHeight = 1080;
      if (const char* snapshot = std::getenv("VRESK_BENCH_SNAPSHOT"); snapshot && *snapshot) {
        TitleUntil = 0;
        RenderFrame();
        std::vector<uint8_t> rows = g.Context->ReadPixels(0, 0, 1920, 1080);
        std::vector<uint8_t> topFirst(rows.size());
        const size_t stride = 1920 * 4;
        for (size_t y = 0; y < 1080; ++y)
          std::copy_n(&rows[(1079 - y) * stride], stride, &topFirst[y * stride]);
        WritePng(snapshot, 1920, 1080, topFirst);
      }
    } catch (const std::exception& e) {
      g.Error = e.what();
    }
    return g;
  }();
  return game;
}

// Turns the view a little every frame, so that a run averages over the
// directions the map is seen from; the overlay's fades are left out.
void StepView() {
  CameraYaw += 3;
  if (CameraYaw >= 360) CameraYaw -= 360;
  TitleUntil = 0;
  DamageFlashUntil = 0;
}

bool Ready(benchmark::State& state) {
  if (!Game().Error.empty()) {
    state.SkipWithError(Game().Error.c_str());
    return false;
  }
  return true;
}

using StressCrowd::AdvanceFrames;
using StressCrowd::SetGores;
using TStressScene = StressCrowd::TScene;

// StressAnimated: the stress scene with every monster and gore one animation
// frame further on in every frame.
enum TScene { DefaultLevel, DefaultWithGores, Stress, StressAnimated };

const char* SceneName(TScene scene) {
  switch (scene) {
  case DefaultLevel: return "default";
  case DefaultWithGores: return "default+30gores";
  case Stress: return "stress60monsters30gores";
  case StressAnimated: return "stress60monsters30gores-animated";
  }
  return "";
}

// The default level is seen turning; the stress scene from a fixed camera.
template <class TBody>
void RunScene(benchmark::State& state, TScene scene, TImpostorCopy copy, TBody body) {
  if (!Ready(state)) return;
  RenderShortcuts.ImpostorCopy = copy;
  // The straightforward way is the literal frame throughout.
  RenderShortcuts.LiteralFrame = copy == TImpostorCopy::Straightforward;
  std::unique_ptr<TStressScene> stress;
  if (scene == Stress || scene == StressAnimated)
    stress = std::make_unique<TStressScene>();
  else
    SetGores(scene == DefaultWithGores ? 30 : 0);
  for (auto _ : state) {
    if (scene == Stress || scene == StressAnimated) {
      TitleUntil = 0;
      DamageFlashUntil = 0;
      if (scene == StressAnimated) AdvanceFrames();
    } else {
      StepView();
    }
    body();
    glFinish();
  }
  state.counters["monsters"] = static_cast<double>(GameMap->Monsters.size());
  state.counters["gores"] = static_cast<double>(GameMap->Gores.size());
  state.counters["pieces"] = static_cast<double>(GameMap->Objects.size());
  stress.reset();
  SetGores(0);
  ResetRenderShortcuts();
}

void BM_RenderFrame(benchmark::State& state, TScene scene, TImpostorCopy copy) {
  RunScene(state, scene, copy, [] { RenderFrame(); });
}

void BM_ImpostorPasses(benchmark::State& state, TScene scene, TImpostorCopy copy) {
  RunScene(state, scene, copy, [] {
    RenderMonsterImpostors();
    RenderGunImpostor();
    RenderGoreImpostors();
    ResolveImpostorPasses();
  });
}

// Both ways in turns, frame by frame, so that a busy machine slows both
// alike: the figure to quote for the ratio. The iteration time is the sum.
void BM_PairedRenderFrame(benchmark::State& state, TScene scene) {
  if (!Ready(state)) return;
  double seconds[2] = {0, 0};
  RunScene(state, scene, TImpostorCopy::Fastest, [&] {
    for (bool fast : {false, true}) {
      RenderShortcuts.ImpostorCopy = fast ? TImpostorCopy::Fastest : TImpostorCopy::Straightforward;
      RenderShortcuts.LiteralFrame = !fast;
      glFinish();
      const auto start = std::chrono::steady_clock::now();
      RenderFrame();
      glFinish();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      seconds[fast] += took.count();
    }
  });
  const double frames = static_cast<double>(state.iterations());
  state.counters["straightforward_ms"] = 1000 * seconds[0] / frames;
  state.counters["fast_ms"] = 1000 * seconds[1] / frames;
  state.counters["speedup"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
}

void RegisterAll() {
  const struct {
    TImpostorCopy Copy;
    const char* Name;
  } copies[] = {{TImpostorCopy::Straightforward, "straightforward"},
                {TImpostorCopy::InPlace, "in-place"},
                {TImpostorCopy::ReadBack, "read-back"}};
  for (TScene scene : {DefaultLevel, DefaultWithGores, Stress})
    for (const auto& c : copies) {
      const std::string suffix = std::string("/") + SceneName(scene) + "/" + c.Name;
      // The rasteriser works on threads of its own: wall-clock time counts.
      benchmark::RegisterBenchmark(("RenderFrame" + suffix).c_str(), BM_RenderFrame, scene, c.Copy)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("ImpostorPasses" + suffix).c_str(), BM_ImpostorPasses, scene, c.Copy)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  for (TScene scene : {DefaultLevel, Stress, StressAnimated})
    benchmark::RegisterBenchmark((std::string("RenderFramePaired/") + SceneName(scene)).c_str(),
                                 BM_PairedRenderFrame, scene)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(4);
}

} // namespace

int main(int argc, char** argv) {
  RegisterAll();
  return RunBenchmarks(argc, argv, [](const TSummaryReporter& report) {
    for (TScene scene : {DefaultLevel, Stress, StressAnimated}) {
      const std::string name = std::string("RenderFramePaired/") + SceneName(scene);
      if (!report.Has(name)) continue;
      const double straightforward = report.Counter(name, "straightforward_ms") / 1e3,
                   fast = report.Counter(name, "fast_ms") / 1e3;
      std::printf("summary: RenderFrame at 1920 x 1080, %s: the literal frame %s, the fast one %s: %.2f times as fast\n",
                  SceneName(scene), Readable(straightforward).c_str(), Readable(fast).c_str(), straightforward / fast);
      PrintFigure(std::string("render.") + SceneName(scene) + ".straightforward", straightforward);
      PrintFigure(std::string("render.") + SceneName(scene) + ".fast", fast);
    }
  });
}
