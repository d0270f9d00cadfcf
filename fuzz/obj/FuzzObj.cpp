// The OBJ importer on arbitrary text, read from a real file as the tool reads
// it. A refused file names the file, with its message escaped; an imported
// model has every face index inside its lists, and the game's reader takes
// its bytes back unchanged.
#include <cstring>

#include "FuzzCheck.h"
#include "FuzzFiles.h"
#include "obj/ObjModel.h"
#include "world/DataError.h"
#include "world/Objekt.h"
#include "world/Writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string Path = FuzzDir().File("frame.obj");
  WriteBytes(Path, std::vector<uint8_t>(data, data + size));
  TObjekt model;
  try {
    model = ImportObjFrames({Path});
  } catch (const TDataError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(StartsWith(what, Path + ":"), what);
    FUZZ_CHECK(PrintableMessage(what), "raw bytes in the message: " + what);
    return 0;
  }
  FUZZ_CHECK(model.FrameCount() == 1, "one file gave " + std::to_string(model.FrameCount()) + " frames");
  const size_t v = model.Frames[0].size(), t = model.TexCoords.size();
  for (const TFace& f : model.Faces)
    for (int32_t i : {f.V0, f.V1, f.V2})
      FUZZ_CHECK(i >= 0 && static_cast<size_t>(i) < v, "vertex index " + std::to_string(i));
  for (const TFace& f : model.Faces)
    for (int32_t i : {f.T0, f.T1, f.T2})
      FUZZ_CHECK(i >= 0 && static_cast<size_t>(i) < t, "texture coordinate index " + std::to_string(i));
  const std::vector<uint8_t> bytes = SerializeModel(model);
  TObjekt back;
  ParseModel(bytes.data(), bytes.size(), "model", back);
  FUZZ_CHECK(SerializeModel(back) == bytes, "the reader does not take the imported model back");
  return 0;
}
