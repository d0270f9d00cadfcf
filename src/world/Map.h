// TMap: one loaded map; owns its pieces (TObjekt with one frame, in world
// coordinates) and its entity lists. Gores are filled while playing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/MultiOb.h"
#include "world/Objekt.h"

uint64_t NextMapSerial();

class TMap {
public:
  std::vector<std::unique_ptr<TObjekt>> Objects;
  std::vector<std::unique_ptr<TMultiOb>> Monsters;
  std::vector<std::unique_ptr<TMultiOb>> Plants;
  std::vector<std::unique_ptr<TMultiOb>> Decos;
  std::vector<std::unique_ptr<TMultiOb>> Gores;

  // Identifies this map's contents for caches built from them (the spatial
  // index): unique per constructed map and renewed by every load, so a new map
  // that happens to reuse a freed map's address is never mistaken for it.
  uint64_t Serial = NextMapSerial();

  TMap() = default;

  // Reads a map file. Throws TDataError naming the file, field and offset when
  // the file is missing or damaged; the map is then left as it was. Gores are
  // not touched. Plants get their AnimLength and a random AnimStart phase.
  void LoadFromFile(const std::string& fileName);

  int32_t ObjectCount() const { return static_cast<int32_t>(Objects.size()); }
};

// Each plant starts at a random point of its cycle so that plants do not sway
// in step: AnimLength from its kind, AnimStart that many milliseconds or
// fewer before now, drawn from Random in list order. The reader does it for
// every map it reads; a restart of the level does it again.
void PhasePlants(std::vector<std::unique_ptr<TMultiOb>>& plants);

// Parses a map file image held in memory; fileName is used in errors only.
void ParseMap(const uint8_t* data, size_t size, const std::string& fileName, TMap& out);
