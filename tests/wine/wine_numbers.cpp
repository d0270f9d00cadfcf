// The game's arithmetic on both builds: numbers_probe (bearings, headings,
// jump and fall tables, rays, rounding, random draws, formatting) prints the
// same bytes from the Linux build and, under Wine, from the Windows build.
// scripts/windows runs it with VRESK_WINDOWS_BIN and VRESK_WINE set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/Processes.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string RunToFiles(const std::vector<std::string>& argv, const std::string& out, const std::string& err) {
  TProcess p(argv, EnvironmentFor(""), out, err);
  if (!p.Started() || !p.WaitFor(120s)) return "did not finish";
  return p.ExitStatus() == 0 ? "" : "status " + std::to_string(p.ExitStatus()) + ": " + ReadText(err);
}

} // namespace

TEST(WineNumbers, TheWindowsBuildComputesAndPrintsWhatTheLinuxBuildDoes) {
  const std::string windowsBin = FromEnvironment("VRESK_WINDOWS_BIN"), wine = FromEnvironment("VRESK_WINE");
  ASSERT_FALSE(windowsBin.empty() || wine.empty())
      << "VRESK_WINDOWS_BIN and VRESK_WINE are not set: this test is run by scripts/windows test";
  TTempDir dir;
  ASSERT_EQ(RunToFiles({VRESK_BIN_DIR "/numbers_probe"}, dir.File("linux.out"), dir.File("linux.err")), "");
  ASSERT_EQ(RunToFiles({wine, windowsBin + "/numbers_probe.exe"}, dir.File("windows.out"), dir.File("windows.err")), "");
  const std::string onLinux = ReadText(dir.File("linux.out")), onWindows = ReadText(dir.File("windows.out"));
  ASSERT_GT(onLinux.size(), 100000u);
  if (onLinux == onWindows) return;
  std::istringstream a(onLinux), b(onWindows);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << "the outputs differ first at line " << line << ":\n  Linux:   " << la << "\n  Windows: " << lb;
}
