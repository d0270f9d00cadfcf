// Program entry: options, then the application object runs the main form
// until it closes. With no options and no settings file this is the game as
// it always was; the options change the window, the mouse and the pacing, and
// select recording, watching or timing a demo.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/FrameCounter.h"
#include "app/Options.h"
#include "app/Unit1.h"
#include "assets/DataPath.h"
#include "platform/Demo.h"
#include "platform/ExePath.h"
#include "platform/PrintableText.h"
#include "sound/Sound.h"
#include "state/StateTable.h"

namespace {

namespace fs = std::filesystem;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "vresk: %s\n", PrintableText(message).c_str());
  return status;
}


// Real-time pacing of --playdemo: each turn starts when as much time has
// passed since the first as had passed when it was recorded.
class TPlaybackPace {
public:
  explicit TPlaybackPace(TDemoPlayer* player) : Player(player) {}
  void BeforeTurn() {
    int64_t counter = 0, frequency = 0;
    if (!Player || !Player->TurnMoment(Player->TurnIndex(), counter, frequency)) return;
    const auto now = std::chrono::steady_clock::now();
    if (!Started) {
      Started = true;
      FirstCounter = counter;
      FirstReal = now;
      return;
    }
    const double recorded = static_cast<double>(counter - FirstCounter) / static_cast<double>(frequency);
    const auto due = FirstReal + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(recorded));
    // Never more than a second at once: a recording paused for long is not
    // worth watching in full.
    if (due > now) std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(due - now, std::chrono::seconds(1)));
  }

private:
  TDemoPlayer* Player;
  bool Started = false;
  int64_t FirstCounter = 0;
  std::chrono::steady_clock::time_point FirstReal;
};

} // namespace

int main(int argc, char** argv) {
  TGameOptions options;
  // --help and --version answer even when the settings file is bad.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(OptionsUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("Vresk Remake %s (demo format %u)\n", GameVersion, DemoVersion);
      return 0;
    }
  }
  try {
    ReadSettingsFile(SettingsFilePath(), options);
  } catch (const TOptionError& e) {
    // Going on starts the game as if there were no settings file.
    if (!ReportSettingsError(e.what())) return 2;
    options = TGameOptions();
  }
  try {
    ParseCommandLine(std::vector<std::string>(argv, argv + argc), options);
  } catch (const TOptionError& e) {
    return Fail(2, e.what());
  }

  std::string dataDir = ExecutableDir(argc > 0 ? argv[0] : nullptr);
  if (!options.DataDir.empty()) {
    dataDir = DataDirectory(options.DataDir);
    if (!DirectoryExists(dataDir + "/data"))
      return Fail(2, OptionSource(options, "data", options.DataDir) + ": there is no data directory in it");
  }

  const TRunMode mode = options.Mode;
  const bool playing = mode == TRunMode::PlayDemo || mode == TRunMode::TimeDemo;
  std::unique_ptr<TPlatformBackend> backend = MakeSdlBackend(options.Display, options.RelativeMouse);
  if (options.Display != 0) {
    const int displays = backend->DisplayCount();
    if (options.Display >= displays)
      return Fail(2, OptionSource(options, "display", std::to_string(options.Display)) + ": there is no such display (this desktop has " +
                         std::to_string(displays) + (displays == 1 ? " display, number 0)" : " displays)"));
  }
  TDemoRecorder* recorder = nullptr;
  TDemoPlayer* player = nullptr;
  uint32_t seed = 0;
  try {
    if (playing) {
      TDemo demo = ReadDemo(options.DemoFile);
      if (demo.Header.DataDigest != DataPackDigest(dataDir))
        throw TDemoError(options.DemoFile + ": recorded on other data (the data pack in " + dataDir +
                         "/data differs from the one the demo was made on)");
      // The demo's own options shape play; the rest (display, pacing, the
      // counter) stay the player's.
      ReadSettingsText(demo.Header.Settings, options.DemoFile + " (its settings)", options);
      seed = demo.Header.Seed;
      auto p = std::make_unique<TDemoPlayer>(std::move(backend), std::move(demo));
      player = p.get();
      backend = std::move(p);
    } else {
      // The game takes a fresh seed from the clock every run.
      seed = backend->TickCount();
      if (mode == TRunMode::Record) {
        TDemoHeader header;
        header.DataDigest = DataPackDigest(dataDir);
        header.Seed = seed;
        header.Settings = DemoSettingsText(options);
        auto r = std::make_unique<TDemoRecorder>(std::move(backend), options.DemoFile, header);
        recorder = r.get();
        backend = std::move(r);
      }
    }
  } catch (const TDemoError& e) {
    return Fail(1, e.what());
  } catch (const TOptionError& e) {
    return Fail(1, e.what());
  }
  SetPlatformBackend(std::move(backend));
  SeedRandom(seed);

  Application.Title = "Vresk Remake";
  Application.Initialize(argc, argv);
  if (!options.DataDir.empty()) Application.ExeName = dataDir + "/vresk";
  Application.CreateForm(Form1);

  ApplyViewOptions(options);
  InstallHotKeys();
  ShowFrameCounter = options.ShowFps;
  SoundEnabled = options.Sound;
  SoundVolume = options.Volume;
  ScreenshotsEnabled = !playing;
  if (options.VSync) PlatformBackend().SetSwapInterval(1);

  int64_t frames = 0;
  std::chrono::steady_clock::time_point firstFrame;
  TPlaybackPace pace(player);
  if (auto frameLoop = Application.OnIdle) {
    Application.OnIdle = [&, frameLoop](bool& done) {
      if (mode == TRunMode::PlayDemo)
        pace.BeforeTurn();
      else if (mode != TRunMode::TimeDemo)
        PaceFrame(options.MaxFps);
      if (frames == 0) firstFrame = std::chrono::steady_clock::now();
      frameLoop(done);
      if (!done) ++frames;
    };
  }
  Application.Run();

  if (recorder) {
    std::string error;
    if (!recorder->Finish(error)) return Fail(1, error);
    if (recorder->Truncated())
      return Fail(1, options.DemoFile + ": the demo reached 64 MB and ends before the game did; no state dump");
    const std::string dumpPath = options.DemoFile + ".state";
    std::ofstream dump(dumpPath, std::ios::binary);
    dump << DumpSimState() << "\n";
    if (!dump) return Fail(1, dumpPath + ": cannot write the state dump");
  }
  if (mode == TRunMode::TimeDemo) {
    const double seconds =
        frames > 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - firstFrame).count() : 0;
    std::printf("timedemo %s: %lld frames, %.3f seconds, %.1f frames per second\n", options.DemoFile.c_str(),
                static_cast<long long>(frames), seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  }
  if (player && player->StoppedByUser()) std::printf("demo stopped at turn %zu of %zu\n", player->TurnIndex(), player->TurnCount());
  return Application.ExitCode;
}
