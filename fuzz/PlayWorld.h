// The game started headless once on a small data set with the catalogue's
// models and pictures, for the fuzz targets that play maps: each input
// replaces the map and starts again from program-start state.
#pragma once

#include <memory>

#include "FuzzPack.h"
#include "world/DataError.h"

namespace {

constexpr int32_t WorldTextureCount = 4;

// The pack, started once through the game's own start-up (which installs
// the frame loop); the map is replaced for every input.
struct TWorld {
  TFuzzPack Pack{"vresk-fuzz-", WorldTextureCount, TMap{}};
  TScriptedPlatform* Platform = &StartOnPack(Pack);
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
  AppDir = w.Pack.Dir.string() + "/";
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
