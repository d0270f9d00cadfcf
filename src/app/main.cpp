// Program entry: the options, the platform (with a demo's player or recorder
// in front of it), the main form run until it closes, and what the run leaves
// behind (the demo's state dump, the timing). With no options and no settings
// file this is the game as it always was; the options change the window, the
// mouse and the pacing, and select recording, watching or timing a demo.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/HotKeys.h"
#include "app/Options.h"
#include "app/Pacing.h"
#include "app/Recording.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "assets/DataDigest.h"
#include "assets/DataPath.h"
#include "assets/DataSearch.h"
#include "platform/ExePath.h"
#include "platform/FileWrite.h"
#include "platform/Forms.h"
#include "platform/PrintableText.h"
#include "platform/Signals.h"
#include "platform/UserFolders.h"
#include "platform/Win32.h"
#include "sound/Sound.h"
#include "world/DataError.h"
#include "world/DemoFile.h"

namespace {

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "vresk: %s\n", PrintableText(message).c_str());
  return status;
}

// Ends the run before the game starts, with a status and, unless it is
// empty, a message on stderr.
struct TExit {
  int Status;
  std::string Message;
};

// What one run of the program carries from step to step.
struct TRun {
  TGameOptions Options;
  std::string DataDir;                       // holds data/
  TDataSearch Search;                        // where it was looked for, without --data
  std::unique_ptr<TPlatformBackend> Backend; // until the game starts on it
  TDemoRecorder* Recorder = nullptr;
  TDemoPlayer* Player = nullptr;
  uint32_t Seed = 0;
  TPlaybackPace Pace{nullptr};
  int64_t Frames = 0;
  std::chrono::steady_clock::time_point FirstFrame;
};

bool WatchesDemo(const TGameOptions& options) {
  return options.Mode == TRunMode::PlayDemo || options.Mode == TRunMode::TimeDemo;
}

// The command line as UTF-8, argv[0] first.
std::vector<std::string> Arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  // Names in any script: the UTF-16 command line, as UTF-8.
  return CommandLineUtf8();
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

// --help and --version answer at once, even with a bad settings file; then
// the settings file, and the command line over it.
TGameOptions ReadOptions(const std::vector<std::string>& given) {
  TGameOptions program;
  std::vector<std::string> args;
  try {
    args = TakeProgramOptions(given, program);
  } catch (const TOptionError& e) {
    throw TExit{2, e.what()};
  }
  if (program.Help) {
    std::fputs(OptionsUsage().c_str(), stdout);
    throw TExit{0, ""};
  }
  if (program.Version) {
    std::printf("Vresk Remake %s (demo format %u)\n", GameVersion, DemoVersion);
    throw TExit{0, ""};
  }
  TGameOptions options;
  try {
    ReadSettingsFile(SettingsFilePath(), options);
    KeyBindingsOf(options); // two actions on one key is the file's fault
  } catch (const TOptionError& e) {
    // Going on starts the game as if there were no settings file.
    if (!ReportSettingsError(e.what())) throw TExit{2, ""};
    options = TGameOptions();
  }
  try {
    ParseCommandLine(args, options);
    KeyBindingsOf(options);
  } catch (const TOptionError& e) {
    throw TExit{2, e.what()};
  }
  options.Force = program.Force;
  return options;
}

// The directory that holds data/: --data's, else the first place of the
// search that holds a content pack, else (once the places tried have been
// reported, in StartGame) the executable's, as it always was.
void FindData(TRun& run, const char* argv0) {
  const TGameOptions& options = run.Options;
  run.DataDir = ExecutableDir(argv0);
  if (options.DataDir.empty()) {
    run.Search = FindContentPack(run.DataDir);
    if (!run.Search.Found.empty()) run.DataDir = run.Search.Found;
    return;
  }
  run.DataDir = DataDirectory(options.DataDir);
  if (!DirectoryExists(run.DataDir + "/data"))
    throw TExit{2, OptionSource(options, "data", options.DataDir) + ": there is no data directory in it"};
}

// The demo's player in front of the backend: its seed, and its own options,
// which shape play; the rest (display, pacing, the counter) stay the player's.
void WatchDemo(TRun& run) {
  TDemo demo = ReadDemo(run.Options.DemoFile);
  if (demo.Header.DataDigest != DataPackDigest(run.DataDir))
    throw TDemoError(run.Options.DemoFile + ": recorded on other data (the data pack in " + run.DataDir +
                     "/data differs from the one the demo was made on)");
  ReadDemoSettings(demo.Header.Settings, run.Options.DemoFile + " (its settings)", run.Options);
  if (demo.Cut) std::fprintf(stderr, "vresk: %s\n", Printable(demo.Warning, std::string::npos).c_str());
  run.Seed = demo.Header.Seed;
  auto player = std::make_unique<TDemoPlayer>(std::move(run.Backend), std::move(demo));
  run.Player = player.get();
  run.Backend = std::move(player);
}

// The recorder in front of the backend, once the demo's place is known good.
void RecordDemo(TRun& run) {
  CheckRecordTargets(run.Options.DemoFile, run.DataDir, run.Options.Force);
  TDemoHeader header;
  header.DataDigest = DataPackDigest(run.DataDir);
  header.Seed = run.Seed;
  header.Settings = DemoSettingsText(run.Options);
  auto recorder = std::make_unique<TDemoRecorder>(std::move(run.Backend),
                                                  std::make_unique<TDemoFileWriter>(run.Options.DemoFile, header));
  run.Recorder = recorder.get();
  run.Recorder->OnWriteError = ReportRecordingError;
  run.Backend = std::move(recorder);
}

// The SDL backend on the chosen display, a demo's player or recorder in front
// of it, and the seed: the demo's, or (as the game always did) the clock's.
void OpenPlatform(TRun& run) {
  const TGameOptions& options = run.Options;
  run.Backend = MakeSdlBackend(options.Display, options.RelativeMouse);
  if (options.Display != 0) {
    const int displays = run.Backend->DisplayCount();
    if (options.Display >= displays)
      throw TExit{2, OptionSource(options, "display", std::to_string(options.Display)) +
                         ": there is no such display (this desktop has " + std::to_string(displays) +
                         (displays == 1 ? " display, number 0)" : " displays)")};
  }
  try {
    if (WatchesDemo(options)) {
      WatchDemo(run);
    } else {
      run.Seed = run.Backend->TickCount();
      if (options.Mode == TRunMode::Record) RecordDemo(run);
    }
  } catch (const TDemoError& e) {
    throw TExit{1, e.what()};
  } catch (const TDataError& e) {
    throw TExit{1, e.what()};
  } catch (const TOptionError& e) {
    // The demo's settings text is the demo's bytes: escaped.
    throw TExit{1, Printable(e.what(), std::string::npos)};
  }
}

// The application and its main form on the platform, and the options
// applied where the demo replay applies them too.
void StartGame(TRun& run, int argc, char** argv) {
  SetPlatformBackend(std::move(run.Backend));
  SeedRandom(run.Seed);
  // A demo's player answers for the controller as for the keys and leaves a
  // real one alone.
  PlatformBackend().SetPad(run.Options.Pad, run.Options.PadDeadZone);
  // The player's keys, below a demo's recorder or player: a demo holds the
  // actions they stand for.
  PlatformBackend().SetKeyBindings(KeyBindingsOf(run.Options));
  Application.Title = "Vresk Remake";
  Application.Initialize(argc, argv);
  const bool found = !run.Options.DataDir.empty() || !run.Search.Found.empty();
  // The player who ends the dialog about the places searched ends the game.
  if (!found && !ReportError(DataSearchFailure(run.Search))) throw TExit{1, ""};
  if (found) Application.ExeName = run.DataDir + "/vresk";
  Application.CreateForm(Form1);

  ApplyViewOptions(run.Options);
  InstallHotKeys();
  Shell.ShowFrameCounter = run.Options.ShowFps;
  SoundEnabled = run.Options.Sound;
  SoundVolume = run.Options.Volume;
  Shell.ScreenshotsEnabled = !WatchesDemo(run.Options);
  Shell.QuickSaveFolder = QuickSaveDirectory();
  if (run.Options.VSync) PlatformBackend().SetSwapInterval(1);
}

// The frames, paced and counted, until the main form closes.
void RunFrames(TRun& run) {
  run.Pace = TPlaybackPace(run.Player);
  if (auto frameLoop = Application.OnIdle) {
    Application.OnIdle = [&run, frameLoop](bool& done) {
      if (run.Options.Mode == TRunMode::PlayDemo)
        run.Pace.BeforeTurn();
      else if (run.Options.Mode != TRunMode::TimeDemo)
        PaceFrame(run.Options.MaxFps);
      if (run.Frames == 0) run.FirstFrame = std::chrono::steady_clock::now();
      frameLoop(done);
      if (!done) ++run.Frames;
    };
  }
  // From here a signal ends the game as its close button does, so that what
  // follows the loop (finishing the demo, the state dump) still happens.
  SetClosingOnSignals(true);
  Application.Run();
  if (const int sig = CloseSignal()) std::fprintf(stderr, "vresk: ended by signal %d\n", sig);
}

// What the run leaves: the recording finished with its state dump, the
// timing, where a watched demo was stopped; the status.
int FinishRun(TRun& run) {
  const TGameOptions& options = run.Options;
  if (run.Recorder) {
    std::string error;
    if (!run.Recorder->Finish(error)) return Fail(1, error);
    if (run.Recorder->Truncated())
      return Fail(1, options.DemoFile + ": the demo reached 64 MB and ends before the game did; no state dump");
    try {
      WriteStateDump(options.DemoFile);
    } catch (const TFileWriteError& e) {
      return Fail(1, e.what());
    }
  }
  if (options.Mode == TRunMode::TimeDemo) {
    const double seconds =
        run.Frames > 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - run.FirstFrame).count() : 0;
    std::printf("timedemo %s: %lld frames, %.3f seconds, %.1f frames per second\n", options.DemoFile.c_str(),
                static_cast<long long>(run.Frames), seconds,
                seconds > 0 ? static_cast<double>(run.Frames) / seconds : 0.0);
  }
  if (run.Player && run.Player->StoppedByUser())
    std::printf("demo stopped at turn %zu of %zu\n", run.Player->TurnIndex(), run.Player->TurnCount());
  return Application.ExitCode;
}

} // namespace

int main(int argc, char** argv) {
  // Before anything starts a thread: every thread inherits the signal mask.
  InstallCloseOnSignals();
  TRun run;
  try {
    run.Options = ReadOptions(Arguments(argc, argv));
    FindData(run, argc > 0 ? argv[0] : nullptr);
    OpenPlatform(run);
    StartGame(run, argc, argv);
  } catch (const TExit& exit) {
    return exit.Message.empty() ? exit.Status : Fail(exit.Status, exit.Message);
  }
  RunFrames(run);
  return FinishRun(run);
}
