// Sample inputs made by the game's own writers.
#include "Samples.h"

#include <memory>
#include <random>

// Builds in memory the small valid model, map and demo that other inputs start from, and mirrors a
// pack as links. SampleMap reshapes a SampleModel and Crowd refills one list of a SampleMap, so a
// change to the first can reach all three. The content is fixed or seeded, so the same call builds
// the same input again.
TObjekt SampleModel(int frames) {
  TObjekt m;
  for (int f = 0; f < frames; ++f) m.Frames.push_back({{0, 0, 0}, {1, 0.1 * f, 0}, {0, 1, 0}, {1, 1, 0.5}});
  m.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  m.Faces = {{0, 0, 1, 1, 2, 2}, {1, 1, 3, 0, 2, 2}};
  return m;
}

TMap SampleMap() {
  TMap map;
  auto piece = std::make_unique<TObjekt>(SampleModel(1));
  piece->PieceKind = 3;
  piece->Frames[0] = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
  // The six numbers are three pairs of vertex and texture coordinate index; the second of each
  // pair has to stay within 0 to 2, as SampleModel's three coordinates are kept.
  piece->Faces = {{0, 0, 1, 1, 2, 2}, {0, 0, 2, 2, 3, 1}};
  map.Objects.push_back(std::move(piece));
  for (int k = 0; k < 3; ++k) {
    auto m = std::make_unique<TMultiOb>();
    m->Kind = 2;
    m->Position = {3.0 + k, 0, 2};
    map.Monsters.push_back(std::move(m));
  }
  return map;
}

TMap Crowd(size_t count, int list, double spread) {
  TMap map = SampleMap();
  std::mt19937_64 rng(count + list);
  std::uniform_real_distribution<double> at(-spread, spread);
  auto& entities = list == 0 ? map.Monsters : list == 1 ? map.Plants : map.Decos;
  // Only the chosen list is emptied: a crowd of plants or decorations keeps the sample's three
  // monsters.
  entities.clear();
  for (size_t i = 0; i < count; ++i) {
    auto e = std::make_unique<TMultiOb>();
    e->Kind = list == 0 ? 2 : static_cast<int32_t>(i % 2);
    e->Position = {at(rng), 0, at(rng)};
    e->Scale = {1, 1, 1};
    entities.push_back(std::move(e));
  }
  return map;
}

void MirrorPack(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(e.path(), from);
    if (e.is_directory())
      fs::create_directories(target);
    else
      fs::create_symlink(fs::absolute(e.path()), target);
  }
}

TDemo SampleDemo(uint64_t digest, int turns, const std::function<void(TDemo&, int)>& turn) {
  TDemo d;
  d.Header.DataDigest = digest;
  d.Header.Seed = 7;
  d.TurnStart = {0};
  d.Records.push_back({TDemoTag::Screen, 0, 0, 0, 1920, 1080});
  for (int t = 1; t <= turns; ++t) {
    // Taken before the turn's own records are added: without a callback, turn 1 starts at record 1
    // and turn 2 at 7.
    d.TurnStart.push_back(d.Records.size());
    d.Records.push_back({TDemoTag::Active, 0, 0, 1});
    d.Records.push_back({TDemoTag::Minimised, 0, 0, 0});
    d.Records.push_back({TDemoTag::Tick, 0, 0, 1000 + 16 * t});
    d.Records.push_back({TDemoTag::Frequency, 0, 0, 10000000});
    // 160000 counts at 10000000 a second are 16 ms, the same step as the tick, so the two clocks
    // agree.
    d.Records.push_back({TDemoTag::Counter, 0, 0, 160000LL * t});
    d.Records.push_back({TDemoTag::Cursor, 0, 0, 0, 960, 540});
    if (turn) turn(d, t);
  }
  return d;
}

void WriteDemo(const std::string& path, const TDemo& d) {
  const std::string bytes = DemoBytes(d);
  Write(path, TBytes(bytes.begin(), bytes.end()));
}
