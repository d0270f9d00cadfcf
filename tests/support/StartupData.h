// A complete, small data directory for start-up tests: every file the start-up
// loads, written with the game's own writers, and the headless set-up that
// points AppDir at it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "app/Unit1.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "world/Writers.h"

namespace startup_data {

inline void MakeParent(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

inline TObjekt Triangle() {
  TObjekt model;
  model.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  model.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  model.Faces = {{0, 0, 1, 1, 2, 2}};
  return model;
}

inline std::unique_ptr<TMultiOb> Entity(int32_t kind, double x = 0, double z = 0) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  e->Position = {x, 0, z};
  e->Scale = {1, 1, 1};
  return e;
}

// Two floor pieces using t0 and t1, two monsters, a plant and a decoration.
inline TMap SmallMap() {
  TMap map;
  for (int32_t texture : {0, 1}) {
    auto piece = std::make_unique<TObjekt>(Triangle());
    piece->TextureIndex = texture;
    piece->PieceKind = 3;
    piece->Color = {1, 1, 1};
    map.Objects.push_back(std::move(piece));
  }
  map.Monsters.push_back(Entity(0, 2, 2));
  map.Monsters.push_back(Entity(2, -2, 2));
  map.Plants.push_back(Entity(1, 1, -1));
  map.Decos.push_back(Entity(0, -1, -1));
  return map;
}

inline void WritePicture(const std::string& path) {
  MakeParent(path);
  WritePng(path, 2, 2, std::vector<uint8_t>(16, 200));
}

// Writes the catalogue's files under root/data with the names a data set
// made on a case-insensitive system may have: the plant models are asked for
// under "Plants" but lie in "plants", beside their skins.
inline void WriteDataSet(const std::string& root, const TMap& map, int32_t worldTextures = 2) {
  for (const TModelCatalogueEntry& entry : ModelCatalogue())
    for (int32_t i = 0; i < entry.Count; ++i) {
      std::string relative = entry.Pattern + std::to_string(i);
      for (char& c : relative)
        if (c == '\\') c = '/';
      if (relative.rfind("data/Plants/", 0) == 0) relative.replace(5, 6, "plants");
      MakeParent(root + "/" + relative);
      WriteModelFile(root + "/" + relative, Triangle());
    }
  for (const TTextureCatalogueEntry& entry : TextureCatalogue())
    for (std::string relative : entry.Files) {
      for (char& c : relative)
        if (c == '\\') c = '/';
      WritePicture(root + "/" + relative);
    }
  for (int32_t i = 0; i < worldTextures; ++i)
    WritePicture(root + "/data/Textures/t" + std::to_string(i) + ".png");
  MakeParent(root + "/data/Maps/E1M1");
  WriteMapFile(root + "/data/Maps/E1M1", map);
}

// A fresh game state on the scripted platform with the executable in root,
// and a main form that has no window.
struct THeadless {
  explicit THeadless(const std::string& root) : Platform(UseScriptedPlatform()) {
    ResetGameState();
    GraphicsEnabled = false;
    Application.ExeName = root + "/vresk";
    Application.OnIdle = nullptr;
    Form = std::make_unique<TForm1>();
    Form1 = Form.get();
  }
  ~THeadless() {
    Form1 = nullptr;
    Application.OnIdle = nullptr;
    GraphicsEnabled = true;
    ResetGameState();
  }
  THeadless(const THeadless&) = delete;
  THeadless& operator=(const THeadless&) = delete;

  TScriptedPlatform& Platform;
  std::unique_ptr<TForm1> Form;
};

} // namespace startup_data
