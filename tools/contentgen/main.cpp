// vresk-contentgen OUTDIR [--font FILE]: writes the default data pack (models,
// pictures, font) into OUTDIR/data. The build runs it; the map comes from
// vresk-mapc.
#include <cstdio>
#include <string>
#include <vector>

#include "common/Args.h"
#include "contentgen/Content.h"
#include "world/DataError.h"

#ifndef VRESK_DEFAULT_FONT
#define VRESK_DEFAULT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
#endif

namespace {
const char* const Usage = "usage: vresk-contentgen OUTDIR [--font FILE]\n";
}

int main(int argc, char** argv) {
  std::string out, font = VRESK_DEFAULT_FONT;
  std::vector<TArgItem> items;
  std::string error;
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc), {{"--font", true}, {"--help", false}},
                 items, error))
    return UsageFailure("vresk-contentgen", Usage, error);
  for (const TArgItem& item : items) {
    if (item.Option == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (item.Option == "--font")
      font = item.Value;
    else if (out.empty())
      out = item.Value;
    else
      return UsageFailure("vresk-contentgen", Usage, "one output directory only, not also '" + item.Value + "'");
  }
  if (out.empty()) return UsageFailure("vresk-contentgen", Usage, "no output directory");
  try {
    GenerateContent(out, font);
  } catch (const TDataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
