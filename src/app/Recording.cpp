// The recording's files: the demo and its state dump go through the
// platform's writer, which refuses to replace a file of another kind.
#include "app/Recording.h"

#include <cstdio>
#include <filesystem>

#include "app/ShellState.h"
#include "platform/FileWrite.h"
#include "state/StateTable.h"
#include "world/DemoFile.h"

namespace {

namespace fs = std::filesystem;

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

} // namespace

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

void ReportRecordingError(const std::string& error) {
  std::fprintf(stderr, "vresk: %s\n", error.c_str());
  std::fflush(stderr);
  Shell.CornerNotice = "Recording failed";
}

void WriteStateDump(const std::string& demo) {
  const std::string dump = DumpSimState() + "\n";
  TWriteRules rules;
  rules.Kind = &StateDumpKind();
  WriteFileWhole(demo + ".state", dump.data(), dump.size(), rules);
}
