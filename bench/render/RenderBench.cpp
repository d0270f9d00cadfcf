// RenderFrame at 1920 x 1080 on the default content pack, loaded by the game's
// own start-up steps: the map as it starts, the same with a full gore list,
// and the impostor passes alone. glFinish closes each frame so that the
// rasteriser's work is counted, not only the submission of the calls.
// VRESK_BENCH_ROOT names another directory holding a data/ pack to compare;
// VRESK_BENCH_SNAPSHOT names a PNG file that receives the first frame, so that
// a faster path can be checked by eye against this one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameState.h"
#include "app/Unit1.h"
#include "assets/Picture.h"
#include "assets/DataPath.h"
#include "assets/Startup.h"
#include "render/Frame.h"
#include "render/Impostors.h"
#include "support/GLContext.h"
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

void SetGores(size_t count) {
  GameMap->Gores.clear();
  for (size_t i = 0; i < count; ++i) {
    auto gore = std::make_unique<TMultiOb>();
    gore->Kind = static_cast<int32_t>(i % 2);
    const double spread = static_cast<double>(i) - static_cast<double>(count) / 2;
    gore->Position = {spread * 0.3, 0, -3 - 0.1 * static_cast<double>(i)};
    gore->Scale = {1, 1, 1};
    GameMap->Gores.push_back(std::move(gore));
  }
}

void BM_RenderFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  SetGores(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    StepView();
    RenderFrame();
    glFinish();
  }
  state.counters["monsters"] = static_cast<double>(GameMap->Monsters.size());
  state.counters["gores"] = static_cast<double>(GameMap->Gores.size());
  state.counters["pieces"] = static_cast<double>(GameMap->Objects.size());
  SetGores(0);
}
BENCHMARK(BM_RenderFrame)
    ->ArgName("gores")
    ->Arg(0)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime(); // the rasteriser works on threads of its own

void BM_ImpostorPasses(benchmark::State& state) {
  if (!Ready(state)) return;
  SetGores(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    RenderMonsterImpostors();
    RenderGunImpostor();
    RenderGoreImpostors();
    glFinish();
  }
  SetGores(0);
}
BENCHMARK(BM_ImpostorPasses)
    ->ArgName("gores")
    ->Arg(0)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
