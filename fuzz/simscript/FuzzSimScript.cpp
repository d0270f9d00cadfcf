// The simulator's script parser on arbitrary text. A refused script raises
// only its own error, "script:<line>: ...", with a line the text has; an
// accepted one holds only what the runner relies on without checking again:
// key codes 1 to 255, settable references with a value for set, one
// reference at least for print, a file for shot, line numbers in order.
#include <algorithm>

#include "FuzzCheck.h"
#include "platform/Platform.h"
#include "sim/SimScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const long lines = 1 + std::count(text.begin(), text.end(), '\n');
  std::vector<TSimCommand> script;
  try {
    script = ParseSimScript(text);
  } catch (const TSimScriptError& e) {
    FUZZ_CHECK(e.Line >= 1 && e.Line <= lines, e.what());
    FUZZ_CHECK(StartsWith(e.what(), "script:" + std::to_string(e.Line) + ": "), e.what());
    return 0;
  }

  int previous = 0;
  for (const TSimCommand& c : script) {
    const std::string at = "line " + std::to_string(c.Line);
    FUZZ_CHECK(c.Line >= previous && c.Line >= 1 && c.Line <= lines, at);
    previous = c.Line;
    switch (c.Op) {
    case TSimOp::Down:
    case TSimOp::Up:
    case TSimOp::KeyDown:
      // A key by name or a mouse button (1 to 255), or one by its place.
      FUZZ_CHECK((c.A >= 1 && c.A <= 255) || IsPhysicalKey(c.A), at + ": key " + std::to_string(c.A));
      break;
    case TSimOp::Step:
    case TSimOp::Frame:
    case TSimOp::Wait: FUZZ_CHECK(c.A >= (c.Op == TSimOp::Frame ? 1 : 0), at + ": " + std::to_string(c.A)); break;
    case TSimOp::Set: FUZZ_CHECK(c.Refs.size() == 1 && SimRefSettable(c.Refs[0]), at + ": set"); break;
    case TSimOp::Print: FUZZ_CHECK(!c.Refs.empty(), at + ": print without names"); break;
    case TSimOp::Shot: FUZZ_CHECK(!c.File.empty(), at + ": shot without a file"); break;
    default: break;
    }
  }
  return 0;
}
