// Reading a large model file and a large map file, written by the world
// writers into a temporary directory, through TObjekt::LoadFromFile and
// TMap::LoadFromFile; beside them a memcpy of the same bytes into memory
// allocated afresh for every copy (so that it pays for the new pages as the
// readers do), and the parse alone from bytes already in memory. The files
// stay in the page cache, so this times the readers, not the disk.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/StressScenes.h"
#include "support/Summary.h"
#include "support/TempDir.h"
#include "world/DataError.h"
#include "world/Map.h"
#include "world/Objekt.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace {

// A model of 100 frames of 20 000 vertices (about 48 MB).
TObjekt MakeLargeModel() {
  TObjekt m;
  constexpr int Frames = 100, Vertices = 20000;
  for (int v = 0; v < Vertices; ++v) m.TexCoords.push_back({v * 0.001, v * 0.002});
  for (int f = 0; f < Frames; ++f) {
    std::vector<TGLVectord3> frame(Vertices);
    for (int v = 0; v < Vertices; ++v) frame[v] = {v * 0.01 + f, std::sin(v * 0.1) + f * 0.01, v * -0.02};
    m.Frames.push_back(std::move(frame));
  }
  for (int t = 0; t + 2 < Vertices; t += 1) m.Faces.push_back({t, t, t + 1, t + 1, t + 2, t + 2});
  return m;
}

struct TFiles {
  TTempDir Dir;
  std::string Model, Map;
  std::vector<uint8_t> ModelBytes, MapBytes;
  size_t MapFaces = 0;
  std::string Error;

  TFiles() {
    try {
      Model = Dir.File("large_model");
      WriteModelFile(Model, MakeLargeModel());
      // About a million faces in the stress level's mix of terrain chunks and
      // pillars, with 40 monsters.
      std::unique_ptr<TMap> map = StressScene::MakeMap(1000000, 3);
      StressScene::AddChasers(*map, 40, 0, 0, 5);
      MapFaces = StressScene::FaceCount(*map);
      Map = Dir.File("large_map");
      WriteMapFile(Map, *map);
      ModelBytes = ReadWholeFile(Model);
      MapBytes = ReadWholeFile(Map);
    } catch (const std::exception& e) {
      Error = e.what();
    }
  }
};

TFiles& Files() {
  static TFiles files;
  return files;
}

bool Ready(benchmark::State& state) {
  if (!Files().Error.empty()) {
    state.SkipWithError(Files().Error.c_str());
    return false;
  }
  return true;
}

void BM_LoadModel(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    TObjekt m;
    m.LoadFromFile(Files().Model);
    benchmark::DoNotOptimize(m.Frames.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().ModelBytes.size()));
}

void BM_ParseModel(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::vector<uint8_t>& bytes = Files().ModelBytes;
  for (auto _ : state) {
    TObjekt m;
    ParseModel(bytes.data(), bytes.size(), Files().Model, m);
    benchmark::DoNotOptimize(m.Frames.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadMap(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    TMap m;
    m.LoadFromFile(Files().Map);
    benchmark::DoNotOptimize(m.Objects.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().MapBytes.size()));
  state.counters["faces"] = static_cast<double>(Files().MapFaces);
}

void BM_ParseMap(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::vector<uint8_t>& bytes = Files().MapBytes;
  for (auto _ : state) {
    TMap m;
    ParseMap(bytes.data(), bytes.size(), Files().Map, m);
    benchmark::DoNotOptimize(m.Objects.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The reference: the same bytes copied into memory allocated for each copy.
void MemcpyFresh(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_MemcpyModel(benchmark::State& state) {
  if (Ready(state)) MemcpyFresh(state, Files().ModelBytes);
}
void BM_MemcpyMap(benchmark::State& state) {
  if (Ready(state)) MemcpyFresh(state, Files().MapBytes);
}

BENCHMARK(BM_MemcpyModel)->Name("Read/model/memcpy-fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadModel)->Name("Read/model/LoadFromFile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseModel)->Name("Read/model/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyMap)->Name("Read/map/memcpy-fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMap)->Name("Read/map/LoadFromFile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMap)->Name("Read/map/parse")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TSummaryReporter& report) {
    for (const char* what : {"model", "map"}) {
      const std::string load = std::string("Read/") + what + "/LoadFromFile", copy = std::string("Read/") + what + "/memcpy-fresh",
                        parse = std::string("Read/") + what + "/parse";
      if (!report.Has(load) || !report.Has(copy)) continue;
      const double bytes = static_cast<double>(what == std::string("model") ? Files().ModelBytes.size() : Files().MapBytes.size());
      const double mbLoad = bytes / report.Seconds(load) / 1e6, mbCopy = bytes / report.Seconds(copy) / 1e6;
      std::printf("summary: reading a %.0f MB %s file: LoadFromFile %.0f MB/s, memcpy into fresh memory %.0f MB/s: %.2f of it",
                  bytes / 1e6, what, mbLoad, mbCopy, mbLoad / mbCopy);
      if (report.Has(parse)) std::printf(" (parse alone %.0f MB/s)", bytes / report.Seconds(parse) / 1e6);
      std::printf("\n");
      PrintFigure(std::string("read.") + what + ".ratio", mbLoad / mbCopy);
    }
  });
}
