// The small data pack the fuzz targets that play start the game on, written
// with the game's own writers into a scratch directory (in memory where the
// system offers it): the catalogue's models (one triangle each) and pictures
// (2 x 2), the first world textures and a map. And the game's own start-up on
// it, headless, which installs the frame loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzFiles.h"
#include "app/Unit1.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "state/GameState.h"
#include "world/Writers.h"

// A catalogue name ("data\Maps\E1M1") as a path relative to the pack.
inline std::string NativePackPath(std::string relative) {
  for (char& c : relative)
    if (c == '\\') c = '/';
  while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  return relative;
}

struct TFuzzPack {
  TFuzzPack(const std::string& prefix, int32_t worldTextures, const TMap& map) : Scratch(prefix), Dir(Scratch.Path) {
    TObjekt model;
    model.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    model.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
    model.Faces = {{0, 0, 1, 1, 2, 2}};
    for (const TModelCatalogueEntry& entry : ModelCatalogue())
      for (int32_t i = 0; i < entry.Count; ++i) Write(entry.Pattern + std::to_string(i), SerializeModel(model));
    const std::vector<uint8_t> png = EncodePng(2, 2, std::vector<uint8_t>(16, 200));
    for (const TTextureCatalogueEntry& entry : TextureCatalogue())
      for (const std::string& file : entry.Files) Write(file, png);
    for (int32_t i = 0; i < worldTextures; ++i) Write(WorldTextureFile(i), png);
    Write(MapFile, SerializeMap(map));
  }

  // The file of that catalogue name in the pack.
  std::filesystem::path File(const std::string& catalogueName) const { return Dir / NativePackPath(catalogueName); }

  // Writes (or replaces) one file of the pack, making its folders.
  void Write(const std::string& catalogueName, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = File(catalogueName);
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path.string(), bytes);
  }

  TFuzzDir Scratch; // removes the pack at the end of the run
  std::filesystem::path Dir;
};

// The game's start-up, headless on the scripted platform, with the
// executable in the pack; the platform it plays on.
inline TScriptedPlatform& StartOnPack(const TFuzzPack& pack) {
  ResetGameState();
  TScriptedPlatform& platform = UseScriptedPlatform();
  GraphicsEnabled = false;
  Application.ExeName = (pack.Dir / "vresk").string();
  SeedRandom(1);
  Application.CreateForm(Form1);
  FUZZ_CHECK(static_cast<bool>(Application.OnIdle), "the start-up failed");
  return platform;
}
