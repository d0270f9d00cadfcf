// Start-up of the default content pack to the first frame: the main form is
// created as the program creates it (its window, then the create event with
// InitGame: renderer, models, pictures, map, checks, frame loop), and one turn
// of the application loop draws and presents the first frame. The platform is
// the scripted one with a real GL window (hidden), so only the clock and the
// input are not the real ones. Each iteration starts from nothing: a fresh
// window and context, the files read again (from the page cache).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "state/GameState.h"
#include "app/Unit1.h"
#include "assets/Renderer.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "support/CloseForm.h"
#include "support/Summary.h"

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point from, TClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  const std::string bin = VRESK_BIN_DIR;
  if (!std::filesystem::exists(bin + "/data/Maps/E1M1")) {
    state.SkipWithError("no content pack under <bin>/data: build the vresk_data target first");
    return;
  }
  double initMs = 0, frameMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetGameState();
    TScriptedPlatform& platform = UseScriptedPlatform();
    platform.WithGL = true;
    platform.Screen = {1920, 1080};
    GraphicsEnabled = true;
    Application.ExeName = bin + "/vresk";
    Application.OnIdle = nullptr;
    Form1 = nullptr;
    state.ResumeTiming();

    const TClock::time_point start = TClock::now();
    // As the program does it: Form1 is set before the create event runs.
    Application.CreateForm(Form1); // the window, then FormCreate: InitGame
    const TClock::time_point loaded = TClock::now();
    Application.ProcessOnce(false); // the first frame, drawn and swapped
    glFinish();
    const TClock::time_point shown = TClock::now();
    initMs += Ms(start, loaded);
    frameMs += Ms(loaded, shown);

    state.PauseTiming();
    if (platform.SwapCount != 1) state.SkipWithError("start-up did not reach the first frame");
    CloseMainForm();
    ResetGameState();
    UseScriptedPlatform(); // closes the window and its context
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["create_and_InitGame_ms"] = initMs / n;
  state.counters["first_frame_ms"] = frameMs / n;
}
BENCHMARK(BM_StartupToFirstFrame)->Name("Startup/default/to-first-frame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TSummaryReporter& report) {
    const std::string name = "Startup/default/to-first-frame";
    if (report.Has(name))
      std::printf("summary: start-up of the default pack to the first frame: %s (window and InitGame %s, first frame %s)\n",
                  Readable(report.Seconds(name)).c_str(),
                  Readable(report.Counter(name, "create_and_InitGame_ms") / 1e3).c_str(),
                  Readable(report.Counter(name, "first_frame_ms") / 1e3).c_str());
  });
}
