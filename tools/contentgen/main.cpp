// vresk-contentgen OUTDIR [--font FILE]: writes the default data pack.
#include <cstdio>
#include <string>

#include "contentgen/Content.h"
#include "world/DataError.h"

#ifndef VRESK_DEFAULT_FONT
#define VRESK_DEFAULT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
#endif

int main(int argc, char** argv) {
  std::string out, font = VRESK_DEFAULT_FONT;
  bool bad = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--font" && i + 1 < argc)
      font = argv[++i];
    else if (out.empty() && !a.empty() && a[0] != '-')
      out = a;
    else
      bad = true;
  }
  if (bad || out.empty()) {
    std::fprintf(stderr, "usage: vresk-contentgen OUTDIR [--font FILE]\n");
    return 2;
  }
  try {
    GenerateContent(out, font);
  } catch (const TDataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
