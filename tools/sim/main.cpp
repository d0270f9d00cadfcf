// vresk-sim: runs the game headless from a script (see docs/sim.md).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "assets/DataSearch.h"
#include "common/Args.h"
#include "common/Numbers.h"
#include "platform/ExePath.h"
#include "platform/Win32.h"
#include "platform/WindowLimits.h"
#include "sim/DemoRun.h"
#include "sim/SimRunner.h"
#include "sim/SimSound.h"
#include "world/DataError.h"
#include "world/FileRead.h"

namespace {

// Turns the command line into one TSimOptions and hands it to one of two runners: RunSimDemo for
// --demo, or RunSimScript for a script already read and parsed whole. Options are applied one by
// one in a loop, and the rules between them are checked after it, when all are known. The sound is
// set up before either runner starts. A mistake on the command line returns through UsageError, an
// unreadable or malformed script returns 2, and a run returns its runner's result.
const char* Usage =
    "usage: vresk-sim [--data DIR] [--seed N] [--screen WxH] [--start-tick T] [--render] [--save-dir DIR]\n"
    "                 [--settings FILE] [--layout us|azerty] [SOUND] [PAD] SCRIPT\n"
    "       vresk-sim [--data DIR] [--render [--shots DIR]] [SOUND] --demo FILE\n"
    "SOUND: --sound runs the sound on a null device; --sound-events lists each frame's effects.\n"
    "PAD: --no-pad, --pad-look-speed DEG, --pad-dead-zone F: the game's controller options.\n"
    "--settings takes the key bindings (bind-ACTION and keys lines) of a settings file; --layout\n"
    "says which letter each place of the keyboard writes.\n"
    "SCRIPT may be - for standard input. Besides the keys and the mouse, it drives a game controller:\n"
    "  stick left|right X Y    a stick's position, -32768 to 32767 each way, right and down positive\n"
    "  trigger left|right V    a trigger's travel, 0 to 32767\n"
    "  button NAME down|up     A B X Y BACK GUIDE START LEFTSTICK RIGHTSTICK LEFTSHOULDER\n"
    "                          RIGHTSHOULDER UP DOWN LEFT RIGHT\n";

int UsageError(const std::string& what) { return UsageFailure("vresk-sim", Usage, what); }

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Replays print the same bytes on every system.
  SetBinaryStdout();
#endif
  // Answered only when it stands alone, before any search for data: the table of known options
  // below does not list it.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("%s (Vresk Remake) %s\n", "vresk-sim", VRESK_VERSION);
    return 0;
  }
  TSimOptions options;
  // The game's own search: beside the simulator in a build, share/vresk when installed.
  options.DataDir = ExecutableDir(argv[0]);
  // A search that finds nothing leaves the executable's directory in place. Either one is only a
  // default, which --data replaces in the loop below.
  if (const TDataSearch found = FindContentPack(options.DataDir); !found.Found.empty()) options.DataDir = found.Found;
  std::string scriptPath;
  bool haveScript = false;
  std::string demoPath, shotsDir;
  std::vector<TArgItem> items;
  std::string error;
  // The flag says whether the option takes a value. Every entry except --help and -h has its own
  // branch in the loop below; those two fall to the last else. An option added here without a
  // branch would therefore print the usage and return 0.
  const std::vector<TToolOption> known = {
      {"--data", true},    {"--seed", true},           {"--screen", true},        {"--start-tick", true},
      {"--demo", true},    {"--shots", true},          {"--save-dir", true},      {"--render", false},
      {"--sound", false},  {"--sound-events", false},  {"--help", false},         {"-h", false},
      {"--no-pad", false}, {"--pad-look-speed", true}, {"--pad-dead-zone", true}, {"--settings", true},
      {"--layout", true}};
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc), known, items, error)) return UsageError(error);
  for (const TArgItem& item : items) {
    const std::string& arg = item.Option;
    const std::string& value = item.Value;
    int64_t n = 0;
    if (item.IsWord()) {
      // haveScript is kept apart from scriptPath so that even an empty word counts as a script
      // given.
      if (haveScript) return UsageError("more than one script");
      scriptPath = value;
      haveScript = true;
    } else if (arg == "--data") {
      if (value.empty()) return UsageError("--data needs a directory");
      options.DataDir = value;
    } else if (arg == "--seed") {
      // The bounds make the cast below exact: 4294967295 is taken, 4294967296 refused.
      if (!ParseWhole(value, 0, UINT32_MAX, n)) return UsageError("bad --seed '" + value + "'");
      options.Seed = static_cast<uint32_t>(n);
    } else if (arg == "--start-tick") {
      if (!ParseWhole(value, 0, UINT32_MAX, n)) return UsageError("bad --start-tick '" + value + "'");
      options.StartTick = static_cast<uint32_t>(n);
    } else if (arg == "--screen") {
      // "1920x1080" splits at index 4 into 1920 and 1080. Only the first x splits, so "1x2x3"
      // leaves "2x3" for the height, which is no whole number and is refused.
      size_t x = value.find('x');
      int64_t w = 0, h = 0;
      if (x == std::string::npos || !ParseWhole(value.substr(0, x), 1, MaxWindowSide, w) ||
          !ParseWhole(value.substr(x + 1), 1, MaxWindowSide, h))
        return UsageError("bad --screen '" + value + "' (WxH, e.g. 1920x1080)");
      options.ScreenWidth = static_cast<int32_t>(w);
      options.ScreenHeight = static_cast<int32_t>(h);
    } else if (arg == "--save-dir") {
      if (value.empty()) return UsageError("--save-dir needs a directory");
      options.SaveDir = value;
    } else if (arg == "--demo" || arg == "--shots") {
      if (value.empty()) return UsageError(arg + " needs a file");
      (arg == "--demo" ? demoPath : shotsDir) = value;
    } else if (arg == "--settings") {
      // The file is read into options of its own, and only the key bindings are carried over to
      // the run.
      TGameOptions settings;
      try {
        ReadSettingsFile(value, settings);
        options.Keys = KeyBindingsOf(settings);
      } catch (const TOptionError& e) {
        return UsageError(e.what());
      }
    } else if (arg == "--layout") {
      if (value != "us" && value != "azerty") return UsageError("bad --layout '" + value + "' (us or azerty)");
      options.Azerty = value == "azerty";
    } else if (arg == "--render") {
      options.Render = true;
    } else if (arg == "--sound" || arg == "--sound-events") {
      (arg == "--sound" ? options.Sound : options.SoundEvents) = true;
    } else if (arg == "--no-pad") {
      options.Pad = false;
    } else if (arg == "--pad-look-speed" || arg == "--pad-dead-zone") {
      // The game's own reading of them: the same ranges and messages.
      TGameOptions game;
      try {
        // The option is replayed as a small command line whose first word stands for the program
        // name. Since game is new for each item, only the field just given may be copied below:
        // the other still holds its default and would undo an earlier option.
        ParseCommandLine({"vresk-sim", arg, value}, game);
      } catch (const TOptionError& e) {
        return UsageError(e.what());
      }
      if (arg == "--pad-look-speed")
        options.PadLookSpeed = game.PadLookSpeed;
      else
        options.PadDeadZone = game.PadDeadZone;
    } else {
      // Reached in the order of the arguments, so a bad value before --help is reported instead.
      std::fputs(Usage, stdout);
      return 0;
    }
  }
  if (!demoPath.empty() && haveScript) return UsageError("a script or --demo, not both");
  if (!shotsDir.empty() && (demoPath.empty() || !options.Render)) return UsageError("--shots needs --demo and --render");
  if (demoPath.empty() && !haveScript) return UsageError("no script");
  // The data directory is fixed before the game starts: a relative one is
  // taken from where vresk-sim was started.
  std::error_code ec;
  // The error_code form reports a failure through ec instead of throwing. Started from /work,
  // "pack/../data/" becomes "/work/data/", and the loop below then drops the last slash; its size
  // test keeps a bare "/" whole.
  options.DataDir = std::filesystem::absolute(options.DataDir, ec).lexically_normal().string();
  while (options.DataDir.size() > 1 && options.DataDir.back() == '/') options.DataDir.pop_back();
  // Has to come before both runners, since it resets the sound and sets the switches and the frame
  // listing for the run. It gets the same stream as they do, so the effects appear among their
  // output.
  StartSimSound(options, stdout);
  if (!demoPath.empty()) return RunSimDemo(options, demoPath, shotsDir, stdout, stderr);

  std::stringstream text;
  if (scriptPath == "-") {
    text << std::cin.rdbuf();
  } else {
    // The game's own file reading: a directory, a FIFO or a device is
    // refused with its name instead of being read as an empty script.
    try {
      const std::vector<uint8_t> bytes = ReadWholeFile(scriptPath);
      // Written with an explicit length, so a zero byte in the file does not cut the script short.
      text.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    } catch (const TDataError& e) {
      std::fprintf(stderr, "vresk-sim: the script %s\n", e.what());
      return 2;
    }
  }

  // Errors name the script file; "script" stands for standard input.
  if (scriptPath != "-") SetSimScriptName(scriptPath);
  std::vector<TSimCommand> script;
  try {
    // The script's name must be set by now, because the parser's messages are built with it. They
    // arrive complete, so the handler prints them without a prefix.
    script = ParseSimScript(text.str());
  } catch (const TSimScriptError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return RunSimScript(options, script, stdout, stderr);
}
