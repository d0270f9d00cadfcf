// The map file reader: pieces, then monsters, plants and decorations, each
// field through the bounds-checked byte reader, so a damaged file is refused
// with its name, field and offset and the map keeps what it held. TMap's
// LoadFromFile and the fuzzers call ParseMap; the writer is in Writers.cpp.
#include "world/Map.h"

#include <new>

#include "platform/Platform.h"
#include "world/Definitions.h"
#include "world/MeshReader.h"
#include "world/DataError.h"
#include "world/FileRead.h"

namespace {

// TextureIndex, Color, PieceKind and the three counts of an empty piece.
constexpr size_t MinPieceBytes = 4 + 24 + 4 + 4 + 4 + 4;
constexpr size_t EntityBytes = 76;

void ReadEntities(TByteReader& r, const char* countField, const char* name,
                  std::vector<std::unique_ptr<TMultiOb>>& list) {
  r.SetContext("");
  const int32_t count = r.ReadCount(countField, EntityBytes);
  list.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    r.SetContext(name, static_cast<size_t>(i));
    auto e = std::make_unique<TMultiOb>();
    e->Kind = r.ReadInt32("Kind");
    e->Position = ReadVector3(r, "Position");
    e->Rotation = ReadVector3(r, "Rotation");
    e->Scale = ReadVector3(r, "Scale");
    list.push_back(std::move(e));
  }
}

int32_t PlantAnimLength(int32_t kind) { return kind >= 0 && kind < PlantKinds ? PlantSwayFrames[kind] : 0; }

} // namespace

void PhasePlants(std::vector<std::unique_ptr<TMultiOb>>& plants) {
  // Without a platform (a tool inspecting a map) phases count from tick 0.
  const uint32_t now = HasPlatformBackend() ? GetTickCount() : 0;
  for (auto& plant : plants) {
    plant->AnimLength = PlantAnimLength(plant->Kind);
    plant->AnimStart = static_cast<int32_t>(now - static_cast<uint32_t>(Random(plant->AnimLength * MsPerFrame)));
  }
}

void ParseMap(const uint8_t* data, size_t size, const std::string& fileName, TMap& out) {
  // Sizes are bounded by the file, so only a machine short of memory gets
  // here; the error still names the file.
  try {
    TByteReader r(data, size, fileName);
    TMap map;

    const int32_t objectCount = r.ReadCount("ObjectCount", MinPieceBytes);
    map.Objects.reserve(static_cast<size_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i) {
      r.SetContext("piece", static_cast<size_t>(i));
      auto piece = std::make_unique<TObjekt>();
      piece->TextureIndex = r.ReadInt32("TextureIndex");
      piece->Color = ReadVector3(r, "Color");
      piece->PieceKind = r.ReadInt32("PieceKind");
      piece->Frames.resize(1);
      ReadFrame(r, piece->Frames[0]);
      ReadTexCoordsAndFaces(r, piece->Frames[0].size(), "piece", piece->TexCoords, piece->Faces);
      map.Objects.push_back(std::move(piece));
    }

    ReadEntities(r, "MonsterCount", "monster", map.Monsters);
    ReadEntities(r, "PlantCount", "plant", map.Plants);
    ReadEntities(r, "DecoCount", "decoration", map.Decos);

    // This is gameplay state drawn in the reader on purpose: a loaded plant
    // is ready to animate for every reader of a map (the game, the tools, the
    // fuzzers), and the draws must come exactly here in the Random sequence,
    // after the file is known good (a refused file leaves the sequence as it
    // was) and before anything later in StartMap draws, or the recorded
    // replays would change.
    PhasePlants(map.Plants);

    out.Serial = NextMapSerial();
    out.Objects = std::move(map.Objects);
    out.Monsters = std::move(map.Monsters);
    out.Plants = std::move(map.Plants);
    out.Decos = std::move(map.Decos);
  } catch (const std::bad_alloc&) {
    throw TDataError(fileName + ": not enough memory to hold its contents (" + std::to_string(size) +
                     " bytes)");
  }
}

void TMap::LoadFromFile(const std::string& fileName) {
  const TFileImage image = ReadFileImage(fileName);
  ParseMap(image.Bytes.get(), image.Size, fileName, *this);
}

uint64_t NextMapSerial() {
  static uint64_t last = 0;
  return ++last;
}
