// The inspector on arbitrary model and map files, read from a real file as
// the tool reads it. Byte 0 picks the kind of file (and for models the
// catalogue name it is checked as); the rest is the file. A refusal is the
// reader's error naming the file; an accepted file gives a report, within the
// time-out however many frames and faces it holds.
#include "FuzzCheck.h"
#include "FuzzFiles.h"
#include "inspect/Inspect.h"
#include "world/DataError.h"
#include "world/Writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const Names[] = {"monster_0", "monster_1", "gun_0", "gore_1", "deco_0", "plant_1", "model"};
  const bool isMap = data[0] % 8 == 7;
  const std::string path = FuzzDir().File(isMap ? "E1M1" : Names[data[0] % 8]);
  WriteBytes(path, std::vector<uint8_t>(data + 1, data + size));
  try {
    const TReport report = isMap ? InspectMapFile(path) : InspectModelFile(path);
    (void)report;
  } catch (const TDataError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(StartsWith(what, path + ": "), what);
  }
  return 0;
}
