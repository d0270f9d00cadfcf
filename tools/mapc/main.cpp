// vresk-mapc SOURCE -o OUT: compiles a level text into a map file.
#include <cstdio>
#include <string>

#include "mapc/MapCompiler.h"
#include "world/DataError.h"
#include "world/Writers.h"

int main(int argc, char** argv) {
  std::string source, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc)
      out = argv[++i];
    else if (source.empty() && !a.empty() && a[0] != '-')
      source = a;
    else {
      source.clear();
      break;
    }
  }
  if (source.empty() || out.empty()) {
    std::fprintf(stderr, "usage: vresk-mapc SOURCE -o OUT\n");
    return 2;
  }
  try {
    WriteMapFile(out, CompileMapFile(source));
  } catch (const TDataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
