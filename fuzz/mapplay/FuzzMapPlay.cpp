// A map that the reader accepts, however strange its numbers (NaN, infinite
// or enormous coordinates, degenerate or overlapping faces, entities inside
// walls), goes through the start-up cross-checks and, when they pass, is
// played for a few frames by the game's own frame loop: held keys, turning
// and firing chosen by the input. Nothing in the gameplay may crash, read out
// of bounds, overflow or leak, and the gore list stays within its 30.
//
// Input: byte 0 the held keys (bits: W A S D Shift fire Space), byte 1 the
// cursor movement per frame (signed), byte 2 the number of frames (1 to 32),
// the rest the map file.
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzCheck.h"
#include "state/GameState.h"
#include "app/Unit1.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "world/DataError.h"
#include "world/Writers.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t WorldTextureCount = 4;

std::string Native(std::string relative) {
  for (char& c : relative)
    if (c == '\\') c = '/';
  while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  return relative;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  WriteBytes(path.string(), bytes);
}

// A data set with the catalogue's models and pictures, started once through
// the game's own start-up (which installs the frame loop); the map is
// replaced for every input.
struct TWorld {
  fs::path Dir;
  TScriptedPlatform* Platform = nullptr;

  TWorld() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vresk-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()), "no temporary directory");
    Dir = pattern;
    TObjekt model;
    model.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    model.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
    model.Faces = {{0, 0, 1, 1, 2, 2}};
    for (const TModelCatalogueEntry& entry : ModelCatalogue())
      for (int32_t i = 0; i < entry.Count; ++i)
        WriteFile(Dir / Native(entry.Pattern + std::to_string(i)), SerializeModel(model));
    const std::vector<uint8_t> png = EncodePng(2, 2, std::vector<uint8_t>(16, 200));
    for (const TTextureCatalogueEntry& entry : TextureCatalogue())
      for (const std::string& file : entry.Files) WriteFile(Dir / Native(file), png);
    for (int32_t i = 0; i < WorldTextureCount; ++i) WriteFile(Dir / Native(WorldTextureFile(i)), png);
    WriteFile(Dir / Native(MapFile), SerializeMap(TMap{}));

    ResetGameState();
    Platform = &UseScriptedPlatform();
    GraphicsEnabled = false;
    Application.ExeName = (Dir / "vresk").string();
    SeedRandom(1);
    Application.CreateForm(Form1);
    FUZZ_CHECK(static_cast<bool>(Application.OnIdle), "the first start-up failed");
  }
  ~TWorld() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

TWorld& World() {
  static TWorld world;
  return world;
}

// The start of every input from the same state: the game state as at program
// start, the lists that start-up loaded (gameplay reads only their lengths),
// the platform's clock and input as the simulator starts them.
void Restart(TWorld& w) {
  ResetGameState();
  AppDir = w.Dir.string() + "/";
  for (const TModelCatalogueEntry& entry : ModelCatalogue()) {
    entry.List->clear();
    for (int32_t i = 0; i < entry.Count; ++i) entry.List->push_back(std::make_unique<TObjekt>());
  }
  WorldTextures.assign(WorldTextureCount, 0);
  for (const TTextureCatalogueEntry& entry : TextureCatalogue()) entry.List->assign(entry.Files.size(), 0);
  TScriptedPlatform& p = *w.Platform;
  p.Tick = 4294967000u; // the first frames run across the wrap of the tick
  p.CounterValue = 0;
  p.HeldKeys.clear();
  p.PendingKeyDowns.clear();
  p.Cursor = {960, 540};
  p.Active = true;
  p.Minimised = false;
  SeedRandom(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  TWorld& w = World();
  Restart(w);
  WriteBytes((w.Dir / Native(MapFile)).string(), std::vector<uint8_t>(data + 3, data + size));
  try {
    StartMap();
    CheckLoadedData();
  } catch (const TDataError&) {
    return 0; // the reader and the cross-checks have their own targets
  }

  const uint8_t keys = data[0];
  const int vks[] = {VK_W, VK_A, VK_S, VK_D, VK_SHIFT, VK_LBUTTON, VK_SPACE};
  for (int bit = 0; bit < 7; ++bit)
    if (keys & (1u << bit)) {
      w.Platform->Hold(vks[bit], true);
      if (vks[bit] != VK_LBUTTON) w.Platform->QueueKeyDown(vks[bit]);
    }
  const int turn = static_cast<int8_t>(data[1]);
  const int frames = 1 + data[2] % 32;
  for (int i = 0; i < frames; ++i) {
    w.Platform->Cursor.X += turn;
    w.Platform->AdvanceMicroseconds(16000);
    Application.ProcessOnce(false);
    FUZZ_CHECK(GameMap && GameMap->Gores.size() <= 30, "more than 30 gores");
  }
  return 0;
}
