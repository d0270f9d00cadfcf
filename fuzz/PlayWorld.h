// The game started headless once on a small data set with the catalogue's
// models and pictures, for the fuzz targets that play maps: each input
// replaces the map and starts again from program-start state.
#pragma once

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
