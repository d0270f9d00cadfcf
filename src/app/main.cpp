// Program entry: options, then the application object runs the main form
// until it closes. With no options and no settings file this is the game as
// it always was; the options change the window, the mouse and the pacing, and
// select recording, watching or timing a demo.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/CornerNotice.h"
#include "app/FrameCounter.h"
#include "app/LevelKeys.h"
#include "app/Options.h"
#include "app/Unit1.h"
#include "assets/DataDigest.h"
#include "assets/DataPath.h"
#include "assets/DataSearch.h"
#include "platform/ExePath.h"
#include "platform/FileWrite.h"
#include "platform/PrintableText.h"
#include "platform/Signals.h"
#include "platform/Win32.h"
#include "sound/Sound.h"
#include "state/StateTable.h"
#include "world/DataError.h"
#include "world/DemoFile.h"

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
    // In long double: the readings come from the demo, whatever it says.
    const long double recorded =
        (static_cast<long double>(counter) - static_cast<long double>(FirstCounter)) / static_cast<long double>(frequency);
    const long double ahead = recorded - std::chrono::duration<long double>(now - FirstReal).count();
    // Never more than a second at once: a recording paused for long is not
    // worth watching in full.
    if (ahead > 0)
      std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(static_cast<double>(std::min<long double>(ahead, 1)))));
  }

private:
  TDemoPlayer* Player;
  bool Started = false;
  int64_t FirstCounter = 0;
  std::chrono::steady_clock::time_point FirstReal;
};

// The state dump beside a recorded demo: JSON text, one object.
const TFileKind& StateDumpKind() {
  static const TFileKind kind = FileKindWithMagic("a state dump", "{");
  return kind;
}

// Paths are UTF-8 strings; std::filesystem takes them as such.
fs::path Utf8Path(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

// Whether path lies inside dir/data, the files start-up loads (compared as
// absolute paths with links resolved as far as they exist).
bool InsideDataPack(const std::string& path, const std::string& dir) {
  std::error_code ec;
  const fs::path data = fs::weakly_canonical(fs::absolute(Utf8Path(dir) / "data", ec), ec);
  const fs::path target = fs::weakly_canonical(fs::absolute(Utf8Path(path), ec), ec);
  if (ec) return false;
  auto a = data.begin(), b = target.begin();
  for (; a != data.end(); ++a, ++b)
    if (b == target.end() || *a != *b) return false;
  return true;
}

// Where --record may write, checked before the window opens: never inside the
// data pack, never a FIFO, a device or a file of another kind; an existing
// demo only when the player said so. The same for its state dump.
void CheckRecordTargets(const std::string& demo, const std::string& dataDir, bool force) {
  const std::string dump = demo + ".state";
  for (const std::string& path : {demo, dump})
    if (InsideDataPack(path, dataDir))
      throw TDemoError(path + ": not written: it is inside the data pack (" + dataDir + "/data)");
  TWriteRules demoRules, dumpRules;
  demoRules.Kind = &DemoFileKind();
  dumpRules.Kind = &StateDumpKind();
  try {
    CheckWriteTarget(demo, demoRules);
    CheckWriteTarget(dump, dumpRules);
  } catch (const TFileWriteError& e) {
    throw TDemoError(e.what());
  }
  std::error_code ec;
  if (!force && fs::file_size(Utf8Path(demo), ec) > 0 && !ec)
    throw TDemoError(demo + ": there is a demo there already; add --force to record over it");
}

// Options of the program itself, looked at before the settings file: --help
// and --version answer even when it is bad, --force is not a setting. The
// file name after a demo option is skipped, and may not be an option.
bool ProgramOptions(const std::vector<std::string>& argv, std::vector<std::string>& rest, bool& force, int& status) {
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (i > 0 && (arg == "--record" || arg == "--playdemo" || arg == "--timedemo") && i + 1 < argv.size()) {
      const std::string& file = argv[i + 1];
      if (file.rfind("--", 0) == 0) {
        status = Fail(2, arg + " needs a file name, not the option " + file);
        return false;
      }
      rest.push_back(arg);
      rest.push_back(file);
      ++i;
      continue;
    }
    if (i > 0 && arg == "--help") {
      std::fputs(OptionsUsage, stdout);
      status = 0;
      return false;
    }
    if (i > 0 && arg == "--version") {
      std::printf("Vresk Remake %s (demo format %u)\n", GameVersion, DemoVersion);
      status = 0;
      return false;
    }
    if (i > 0 && arg == "--force")
      force = true;
    else
      rest.push_back(arg);
  }
  return true;
}

// The first write error of a recording, at once: on stderr and in the
// corner of the screen for the rest of the session.
void ReportRecordingError(const std::string& error) {
  std::fprintf(stderr, "vresk: %s\n", error.c_str());
  std::fflush(stderr);
  CornerNotice = "Recording failed";
}

} // namespace

int main(int argc, char** argv) {
  // Before anything starts a thread: every thread inherits the signal mask.
  InstallCloseOnSignals();
  TGameOptions options;
  std::vector<std::string> args;
  bool force = false;
#ifdef _WIN32
  // Names in any script: the UTF-16 command line, as UTF-8.
  const std::vector<std::string> given = CommandLineUtf8();
#else
  const std::vector<std::string> given(argv, argv + argc);
#endif
  if (int status = 0; !ProgramOptions(given, args, force, status)) return status;
  try {
    ReadSettingsFile(SettingsFilePath(), options);
  } catch (const TOptionError& e) {
    // Going on starts the game as if there were no settings file.
    if (!ReportSettingsError(e.what())) return 2;
    options = TGameOptions();
  }
  try {
    ParseCommandLine(args, options);
  } catch (const TOptionError& e) {
    return Fail(2, e.what());
  }

  std::string dataDir = ExecutableDir(argc > 0 ? argv[0] : nullptr);
  TDataSearch search;
  if (!options.DataDir.empty()) {
    dataDir = DataDirectory(options.DataDir);
    if (!DirectoryExists(dataDir + "/data"))
      return Fail(2, OptionSource(options, "data", options.DataDir) + ": there is no data directory in it");
  } else {
    // Without a pack anywhere start-up goes on from the executable's folder,
    // as it always did, once the places tried have been reported.
    search = FindContentPack(dataDir);
    if (!search.Found.empty()) dataDir = search.Found;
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
      if (demo.Cut) std::fprintf(stderr, "vresk: %s\n", Printable(demo.Warning, std::string::npos).c_str());
      seed = demo.Header.Seed;
      auto p = std::make_unique<TDemoPlayer>(std::move(backend), std::move(demo));
      player = p.get();
      backend = std::move(p);
    } else {
      // The game takes a fresh seed from the clock every run.
      seed = backend->TickCount();
      if (mode == TRunMode::Record) {
        CheckRecordTargets(options.DemoFile, dataDir, force);
        TDemoHeader header;
        header.DataDigest = DataPackDigest(dataDir);
        header.Seed = seed;
        header.Settings = DemoSettingsText(options);
        auto r = std::make_unique<TDemoRecorder>(std::move(backend),
                                                 std::make_unique<TDemoFileWriter>(options.DemoFile, header));
        recorder = r.get();
        recorder->OnWriteError = ReportRecordingError;
        backend = std::move(r);
      }
    }
  } catch (const TDemoError& e) {
    return Fail(1, e.what());
  } catch (const TDataError& e) {
    return Fail(1, e.what());
  } catch (const TOptionError& e) {
    // The demo's settings text is the demo's bytes: escaped.
    return Fail(1, Printable(e.what(), std::string::npos));
  }
  SetPlatformBackend(std::move(backend));
  SeedRandom(seed);

  Application.Title = "Vresk Remake";
  Application.Initialize(argc, argv);
  if (options.DataDir.empty() && search.Found.empty() && !ReportError(DataSearchFailure(search))) return 1;
  if (!options.DataDir.empty() || !search.Found.empty()) Application.ExeName = dataDir + "/vresk";
  Application.CreateForm(Form1);

  ApplyViewOptions(options);
  InstallHotKeys();
  ShowFrameCounter = options.ShowFps;
  SoundEnabled = options.Sound;
  SoundVolume = options.Volume;
  ScreenshotsEnabled = !playing;
  QuickSaveFolder = QuickSaveDirectory();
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
  // From here a signal ends the game as its close button does, so that what
  // follows the loop (finishing the demo, the state dump) still happens.
  SetClosingOnSignals(true);
  Application.Run();
  if (const int sig = CloseSignal()) std::fprintf(stderr, "vresk: ended by signal %d\n", sig);

  if (recorder) {
    std::string error;
    if (!recorder->Finish(error)) return Fail(1, error);
    if (recorder->Truncated())
      return Fail(1, options.DemoFile + ": the demo reached 64 MB and ends before the game did; no state dump");
    const std::string dump = DumpSimState() + "\n";
    TWriteRules rules;
    rules.Kind = &StateDumpKind();
    try {
      WriteFileWhole(options.DemoFile + ".state", dump.data(), dump.size(), rules);
    } catch (const TFileWriteError& e) {
      return Fail(1, e.what());
    }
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
