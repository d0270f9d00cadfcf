// The map decompiler on every map the reader accepts. It either refuses the
// map for something the language cannot write, or writes text
// that the compiler turns back into exactly the bytes the writer makes of the
// map.
#include "FuzzCheck.h"
#include "mapc/Decompile.h"
#include "mapc/MapCompiler.h"
#include "world/DataError.h"
#include "world/Map.h"
#include "world/Writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMap map;
  try {
    ParseMap(data, size, "E1M1", map);
  } catch (const TDataError&) {
    return 0; // the reader has its own target
  }
  std::string text;
  try {
    text = DecompileMap(map);
  } catch (const TDataError& e) {
    // Its own check of the round trip must never be what refuses a map.
    const std::string what = e.what();
    FUZZ_CHECK(!StartsWith(what, "the decompiled text"), what);
    return 0;
  }
  TMap again;
  try {
    again = CompileMapText(text, "E1M1.vmap");
  } catch (const TDataError& e) {
    FUZZ_CHECK(false, std::string("the compiler refuses the decompiled text: ") + e.what());
  }
  FUZZ_CHECK(SerializeMap(again) == SerializeMap(map), "compiling the decompiled text gives other bytes");
  return 0;
}
