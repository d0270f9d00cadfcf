// vresk-mapc SOURCE -o OUT: compiles a level text into a map file.
// vresk-mapc --decompile MAPFILE -o OUT.vmap: writes a map file back as text.
#include <cstdio>
#include <string>

#include "mapc/Decompile.h"
#include "mapc/MapCompiler.h"
#include "world/DataError.h"
#include "world/Writers.h"

int main(int argc, char** argv) {
  std::string source, out;
  bool decompile = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--decompile")
      decompile = true;
    else if (source.empty() && !a.empty() && a[0] != '-')
      source = a;
    else {
      source.clear();
      break;
    }
  }
  if (source.empty() || out.empty()) {
    std::fprintf(stderr, "usage: vresk-mapc SOURCE -o OUT\n       vresk-mapc --decompile MAPFILE -o OUT.vmap\n");
    return 2;
  }
  try {
    if (decompile) {
      TMap map;
      map.LoadFromFile(source);
      std::string text;
      try {
        text = DecompileMap(map);
      } catch (const TDataError& e) {
        throw TDataError(source + ": " + e.what());
      }
      WriteBytes(out, std::vector<uint8_t>(text.begin(), text.end()));
    } else {
      WriteMapFile(out, CompileMapFile(source));
    }
  } catch (const TDataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
