// vresk-sim: runs the game headless from a script (see docs/sim.md).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/ExePath.h"
#include "platform/Win32.h"
#include "sim/SimRunner.h"

namespace {

const char* Usage =
    "usage: vresk-sim [--data DIR] [--seed N] [--screen WxH] [--start-tick T] [--render] SCRIPT\n"
    "SCRIPT may be - for standard input.\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "vresk-sim: %s\n%s", what.c_str(), Usage);
  return 2;
}

bool Unsigned(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  errno = 0;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0 && out <= max;
}


} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Replays print the same bytes on every system.
  SetBinaryStdout();
#endif
  TSimOptions options;
  options.DataDir = ExecutableDir(argv[0]);
  std::string scriptPath;
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool takesValue = arg == "--data" || arg == "--seed" || arg == "--screen" || arg == "--start-tick";
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.erase(eq);
      takesValue = true;
    } else if (takesValue) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      value = argv[++i];
    }
    uint64_t n = 0;
    if (arg == "--data") {
      if (value.empty()) return UsageError("--data needs a directory");
      options.DataDir = value;
    } else if (arg == "--seed") {
      if (!Unsigned(value, UINT32_MAX, n)) return UsageError("bad --seed '" + value + "'");
      options.Seed = static_cast<uint32_t>(n);
    } else if (arg == "--start-tick") {
      if (!Unsigned(value, UINT32_MAX, n)) return UsageError("bad --start-tick '" + value + "'");
      options.StartTick = static_cast<uint32_t>(n);
    } else if (arg == "--screen") {
      size_t x = value.find('x');
      uint64_t w = 0, h = 0;
      if (x == std::string::npos || !Unsigned(value.substr(0, x), 16384, w) ||
          !Unsigned(value.substr(x + 1), 16384, h) || w == 0 || h == 0)
        return UsageError("bad --screen '" + value + "' (WxH, e.g. 1920x1080)");
      options.ScreenWidth = static_cast<int32_t>(w);
      options.ScreenHeight = static_cast<int32_t>(h);
    } else if (arg == "--render" && !takesValue) {
      options.Render = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if ((arg == "-" || arg.rfind("-", 0) != 0) && !takesValue) {
      if (haveScript) return UsageError("more than one script");
      scriptPath = arg;
      haveScript = true;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (!haveScript) return UsageError("no script");
  // The data directory is fixed before the game starts: a relative one is
  // taken from where vresk-sim was started.
  std::error_code ec;
  options.DataDir = std::filesystem::absolute(options.DataDir, ec).lexically_normal().string();
  while (options.DataDir.size() > 1 && options.DataDir.back() == '/') options.DataDir.pop_back();

  std::stringstream text;
  if (scriptPath == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vresk-sim: cannot read the script '%s'\n", scriptPath.c_str());
      return 2;
    }
    text << in.rdbuf();
  }

  std::vector<TSimCommand> script;
  try {
    script = ParseSimScript(text.str());
  } catch (const TSimScriptError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return RunSimScript(options, script, stdout, stderr);
}
