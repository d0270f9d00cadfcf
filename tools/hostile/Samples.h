// Valid inputs made by the game's own writers, from which the battery's
// hostile inputs are derived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Battery.h"
#include "world/DemoFile.h"
#include "world/Map.h"
#include "world/Objekt.h"

// A model of `frames` frames of four vertices and two faces.
TObjekt SampleModel(int frames);
// A floor piece and three monsters.
TMap SampleMap();
// The sample map with `count` entities in one list (0 monsters, 1 plants,
// 2 decorations) spread over +-spread.
TMap Crowd(size_t count, int list, double spread);
// A mirror of a data pack in links, so that one file can be replaced per case
// without copying the pack.
void MirrorPack(const fs::path& from, const fs::path& to);
// A demo of the default pack: turns of 16 ms with the cursor still in the
// middle of a 1920 x 1080 screen, each turn's readings made by `turn`.
TDemo SampleDemo(uint64_t digest, int turns, const std::function<void(TDemo&, int)>& turn = {});
void WriteDemo(const std::string& path, const TDemo& d);
