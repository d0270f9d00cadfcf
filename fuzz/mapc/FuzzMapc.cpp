// The map compiler on arbitrary text. A refused level gives an error
// "<file>:<line>: ..." with a line the text has; a compiled one must be a map
// the game's reader accepts as it stands: stored and read back, it gives the
// same bytes, with one frame per piece, kinds the game has models for,
// texture indices that are not negative, and every number finite (the
// compiler bounds coordinates and scales, so no sum or quotient overflows).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FuzzCheck.h"
#include "mapc/MapCompiler.h"
#include "world/DataError.h"
#include "world/Writers.h"

namespace {

bool Finite(const TGLVectord3& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

void CheckEntities(const std::vector<std::unique_ptr<TMultiOb>>& list, int32_t kinds, const char* what) {
  for (const auto& e : list) {
    FUZZ_CHECK(e->Kind >= 0 && e->Kind < kinds, std::string(what) + " of kind " + std::to_string(e->Kind));
    FUZZ_CHECK(Finite(e->Position) && Finite(e->Rotation) && Finite(e->Scale),
               std::string(what) + " with a number that is not finite");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string Name = "levels/e1m1.vmap";
  const std::string text(reinterpret_cast<const char*>(data), size);
  TMap map;
  try {
    map = CompileMapText(text, Name);
  } catch (const TDataError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(StartsWith(what, Name + ":"), what);
    const size_t colon = what.find(": ", Name.size() + 1);
    FUZZ_CHECK(colon != std::string::npos, what);
    const std::string line = what.substr(Name.size() + 1, colon - Name.size() - 1);
    FUZZ_CHECK(!line.empty() && line.size() < 10 &&
                   std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }),
               what);
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    FUZZ_CHECK(std::stol(line) >= 1 && std::stol(line) <= lines, what);
    return 0;
  }

  for (const auto& piece : map.Objects) {
    FUZZ_CHECK(piece->FrameCount() == 1, "a piece with " + std::to_string(piece->FrameCount()) + " frames");
    FUZZ_CHECK(piece->TextureIndex >= 0, "TextureIndex " + std::to_string(piece->TextureIndex));
    FUZZ_CHECK(Finite(piece->Color), "a piece colour that is not finite");
    for (const TGLVectord3& v : piece->Frames[0]) FUZZ_CHECK(Finite(v), "a vertex that is not finite");
    for (const TGLVectord2& t : piece->TexCoords)
      FUZZ_CHECK(std::isfinite(t.U) && std::isfinite(t.V), "a texture coordinate that is not finite");
  }
  CheckEntities(map.Monsters, 3, "monster");
  CheckEntities(map.Plants, 2, "plant");
  CheckEntities(map.Decos, 2, "decoration");

  const std::vector<uint8_t> bytes = SerializeMap(map);
  TMap back;
  try {
    ParseMap(bytes.data(), bytes.size(), "compiled", back);
  } catch (const TDataError& e) {
    FUZZ_CHECK(false, std::string("the reader refuses the compiled map: ") + e.what());
  }
  FUZZ_CHECK(SerializeMap(back) == bytes, "the compiled map does not read back to the same bytes");
  return 0;
}
