// The model reader on arbitrary bytes. Beyond "no crash, no undefined
// behaviour, no leak": a refused file names the file and an offset and leaves
// the mesh as it was; an accepted one is consistent (one vertex count for all
// frames, every face index inside its list) and is exactly what the writer
// makes of it, followed by ignored bytes.
#include <cstring>

#include "FuzzCheck.h"
#include "world/DataError.h"
#include "world/Objekt.h"
#include "world/Writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string Name = "data/monsters/monster_0";
  TObjekt m;
  m.Frames = {{{1, 2, 3}}};
  m.TexCoords = {{4, 5}};
  try {
    ParseModel(data, size, Name, m);
  } catch (const TDataError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(StartsWith(what, Name + ": ") && Contains(what, " at byte "), what);
    FUZZ_CHECK(m.FrameCount() == 1 && m.Frames[0].size() == 1 && m.Frames[0][0].Z == 3 &&
                   m.TexCoordCount() == 1 && m.FaceCount() == 0,
               "a refused file changed the mesh: " + what);
    return 0;
  }

  const size_t vertices = m.Frames.empty() ? 0 : m.Frames[0].size();
  for (const auto& frame : m.Frames) FUZZ_CHECK(frame.size() == vertices, "frames differ in vertex count");
  const auto inside = [](int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; };
  for (const TFace& f : m.Faces) {
    FUZZ_CHECK(inside(f.V0, vertices) && inside(f.V1, vertices) && inside(f.V2, vertices), "vertex index out of range");
    FUZZ_CHECK(inside(f.T0, m.TexCoords.size()) && inside(f.T1, m.TexCoords.size()) &&
                   inside(f.T2, m.TexCoords.size()),
               "texture coordinate index out of range");
  }
  const std::vector<uint8_t> again = SerializeModel(m);
  FUZZ_CHECK(again.size() <= size && std::memcmp(again.data(), data, again.size()) == 0,
             "the writer does not give back the bytes that were read");
  return 0;
}
