// vresk-contentgen OUTDIR: writes the default data pack (models, pictures,
// font, icons) into OUTDIR, the same bytes on every machine. The build runs
// it; the map comes from vresk-mapc.
#include <cstdio>
#include <string>
#include <vector>

#include "common/Args.h"
#include "contentgen/Content.h"
#include "world/DataError.h"

namespace {
const char* const Usage = "usage: vresk-contentgen OUTDIR\n";
}

int main(int argc, char** argv) {
  std::string out;
  std::vector<TArgItem> items;
  std::string error;
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc), {{"--help", false}}, items, error))
    return UsageFailure("vresk-contentgen", Usage, error);
  for (const TArgItem& item : items) {
    if (item.Option == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (out.empty())
      out = item.Value;
    else
      return UsageFailure("vresk-contentgen", Usage, "one output directory only, not also '" + item.Value + "'");
  }
  if (out.empty()) return UsageFailure("vresk-contentgen", Usage, "no output directory");
  try {
    GenerateContent(out);
  } catch (const TDataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
