// vresk-mapc SOURCE -o OUT: compiles a level text into a map file.
// vresk-mapc --decompile MAPFILE -o OUT.vmap: writes a map file back as text.
// OUT is replaced only when it is a new file or one of the kind written.
#include <cstdio>
#include <string>
#include <vector>

#include "common/Args.h"
#include "mapc/Coplanar.h"
#include "mapc/Decompile.h"
#include "mapc/MapCompiler.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace {

constexpr const char* Usage =
    "usage: vresk-mapc SOURCE -o OUT\n       vresk-mapc --decompile MAPFILE -o OUT.vmap\n";

int UsageError(const std::string& what) { return UsageFailure("vresk-mapc", Usage, what); }

// Faces that fight in the depth buffer are a warning here: the map still
// works. The default level's test refuses them.
void WarnOfCoplanarFaces(const TMap& map, const std::string& source) {
  std::vector<TCoplanarOverlap> found = FindCoplanarOverlaps(map);
  if (found.empty()) return;
  const std::vector<uint8_t> bytes = ReadWholeFile(source);
  AttachSourceLines(found, map, std::string(bytes.begin(), bytes.end()));
  for (const TCoplanarOverlap& o : found) std::fprintf(stderr, "warning: %s\n", DescribeOverlap(o, source).c_str());
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("%s (Vresk Remake) %s\n", "vresk-mapc", VRESK_VERSION);
    return 0;
  }
  std::string source, out;
  bool decompile = false;
  std::vector<TArgItem> items;
  std::string error;
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc),
                 {{"-o", true}, {"--decompile", false}, {"--help", false}, {"-h", false}}, items, error))
    return UsageError(error);
  for (const TArgItem& item : items) {
    if (item.IsWord()) {
      if (!source.empty()) return UsageError("more than one source file");
      source = item.Value;
    } else if (item.Option == "-o") {
      out = item.Value;
    } else if (item.Option == "--decompile") {
      decompile = true;
    } else {
      std::fputs(Usage, stdout);
      return 0;
    }
  }
  if (source.empty()) return UsageError(decompile ? "no map file given" : "no source file given");
  if (out.empty()) return UsageError("no output file given (-o)");
  try {
    // The output is looked at first: a FIFO, a device or a file of another
    // kind is refused before any work, and again when it is written.
    const TFileKind& kind = decompile ? MapSourceKind() : MapFileKind();
    try {
      CheckWriteTarget(out, TWriteRules{false, &kind});
    } catch (const TFileWriteError& e) {
      throw TDataError(e.what());
    }
    if (decompile) {
      TMap map;
      map.LoadFromFile(source);
      std::string text;
      try {
        text = DecompileMap(map);
      } catch (const TDataError& e) {
        throw TDataError(source + ": " + e.what());
      }
      WriteBytes(out, std::vector<uint8_t>(text.begin(), text.end()), &kind);
    } else {
      const TMap map = CompileMapFile(source);
      WarnOfCoplanarFaces(map, source);
      WriteMapFile(out, map);
    }
  } catch (const TDataError& e) {
    std::fprintf(stderr, "%s\n", PrintableText(e.what()).c_str());
    return 1;
  }
  return 0;
}
