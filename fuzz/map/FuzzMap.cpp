// The map reader on arbitrary bytes. A refused file names the file and an
// offset and leaves the map as it was; an accepted one has one frame per
// piece, every face index inside its piece's lists, entities at their start
// values, and is exactly what the writer makes of it, followed by ignored
// bytes.
#include <cstring>

#include "FuzzCheck.h"
#include "world/DataError.h"
#include "world/Definitions.h"
#include "world/Map.h"
#include "world/Writers.h"

namespace {

bool Inside(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

void CheckPiece(const TObjekt& p) {
  FUZZ_CHECK(p.FrameCount() == 1, "a piece has " + std::to_string(p.FrameCount()) + " frames");
  const size_t v = p.Frames[0].size(), t = p.TexCoords.size();
  for (const TFace& f : p.Faces) {
    FUZZ_CHECK(Inside(f.V0, v) && Inside(f.V1, v) && Inside(f.V2, v), "vertex index out of range");
    FUZZ_CHECK(Inside(f.T0, t) && Inside(f.T1, t) && Inside(f.T2, t), "texture coordinate index out of range");
  }
}

void CheckStartValues(const TMultiOb& e, bool plant) {
  FUZZ_CHECK(e.Frame == 0 && e.State == 0 && e.FloorIndex == 0 && e.FallStart == 0 && e.Health == 50 && !e.Falling &&
                 e.FallTable[0] == 0 && e.FallTable[HeightTableLength - 1] == 0,
             "an entity does not start from its initial values");
  const int32_t length = e.Kind >= 0 && e.Kind < PlantKinds ? PlantSwayFrames[e.Kind] : 0;
  FUZZ_CHECK(e.AnimLength == (plant ? length : 0), "AnimLength " + std::to_string(e.AnimLength));
  FUZZ_CHECK(plant || e.AnimStart == 0, "AnimStart " + std::to_string(e.AnimStart));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string Name = "data/Maps/E1M1";
  TMap m;
  m.Gores.push_back(std::make_unique<TMultiOb>());
  m.Decos.push_back(std::make_unique<TMultiOb>());
  try {
    ParseMap(data, size, Name, m);
  } catch (const TDataError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(StartsWith(what, Name + ": ") && Contains(what, " at byte "), what);
    FUZZ_CHECK(m.Objects.empty() && m.Monsters.empty() && m.Plants.empty() && m.Decos.size() == 1 &&
                   m.Gores.size() == 1,
               "a refused file changed the map: " + what);
    return 0;
  }

  FUZZ_CHECK(m.Gores.size() == 1, "loading touched the gores");
  for (const auto& p : m.Objects) CheckPiece(*p);
  for (const auto& e : m.Monsters) CheckStartValues(*e, false);
  for (const auto& e : m.Plants) CheckStartValues(*e, true);
  for (const auto& e : m.Decos) CheckStartValues(*e, false);
  const std::vector<uint8_t> again = SerializeMap(m);
  FUZZ_CHECK(again.size() <= size && std::memcmp(again.data(), data, again.size()) == 0,
             "the writer does not give back the bytes that were read");
  return 0;
}
