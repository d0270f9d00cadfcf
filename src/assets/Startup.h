// The start-up sequence and the asset catalogue: InitGame loads every model,
// picture and the map under fixed names, starts the map and installs the
// frame loop as its very last step. FormCreate calls InitGame; the simulator
// and the tools run the same steps headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/GameState.h"

// False in the simulator without --render: no GL context, textures and
// impostor targets keep the name 0, everything else loads as in the game.
extern bool GraphicsEnabled;

// What the loader made, exactly as it made it. The drawing takes a few
// shortcuts that hold only for files read once and never changed afterwards:
// it compares the lists in play with these before it takes them.
struct TLoadedAssets {
  // Changes with every LoadModels, LoadTextures and StartMap.
  uint64_t Serial = 0;
  std::vector<const TObjekt*> MonsterModels, GunModels, GoreModels;
  std::vector<TTextureName> MonsterSkins, GunSkins, GoreSkins;
  // The world and sky textures as loaded when every one of their pictures is
  // fully opaque (alpha 255 everywhere); empty otherwise.
  std::vector<TTextureName> OpaqueWorldTextures, OpaqueSkyTextures;
};
extern TLoadedAssets LoadedAssets;

void InitGame();
// The window's icon (a picture of the pack that need not be there): without
// the file the window has none; a broken one throws TDataError naming it.
extern const char* const WindowIconFile;
void LoadWindowIcon();
void LoadModels();
void LoadTextures();
void StartMap();
// The level as at start-up, on the data already loaded: a fresh game state
// (ResetPlayState), then StartMap's steps with the entities the map file
// gave instead of reading it again. The clock is read and Random drawn as
// StartMap does, so a restart at a tick with a generator state is the
// start-up at that tick with that state. Does nothing before start-up made
// a map.
void RestartMap();
// Cross-checks after loading: entity kinds against model lists, texture
// indices against WorldTextures, monsters on a map without pieces. Throws
// TDataError naming the map file and the entity or piece.
void CheckLoadedData();

// The catalogue of data files, relative to AppDir and written as the data set
// writes them ("\" separators, the case of the original). LoadModels and
// LoadTextures load exactly these; the tools list them from here.
struct TModelCatalogueEntry {
  const char* ListName; // "MonsterModels", ...
  TModelList* List;
  const char* Pattern;  // entry i is Pattern + i
  int32_t Count;
};
struct TTextureCatalogueEntry {
  const char* ListName;
  std::vector<TTextureName>* List;
  std::vector<std::string> Files; // one per entry, in order
};
// In loading order.
const std::vector<TModelCatalogueEntry>& ModelCatalogue();
// The lists loaded after the world textures, in loading order.
const std::vector<TTextureCatalogueEntry>& TextureCatalogue();
// "\data\Textures\t<i>.png": its own leading separator makes a doubled one
// after AppDir, which path resolution collapses.
std::string WorldTextureFile(int32_t i);
// World textures present under AppDir: t0.png, t1.png, ... up to the first
// number without a file (a directory of that name counts as missing).
int32_t CountWorldTextures();
inline constexpr const char* MapFile = "data\\Maps\\E1M1";
