// The gameplay steps of a frame (PlayerControls, UpdateMonsters, UpdatePhysics,
// AnimateEntities, UpdateCombat; everything but drawing) on the default level
// and on stress levels, each with the full scan and with the face grid.
//
// Every iteration replays the same cycle of frames from the same start (map
// state, clock, random seed): the player walks a circle with the fire button
// held while the hunters chase. Both ways (the full scans and the pair loop
// of SeparateMonsters, or the face grid and the crowd cells) compute
// identical frames, so the two figures of a scene time exactly the same work.
// "frame" is the time of one frame. On the default level the steps also run
// with the game's sound after them (Gameplay/default/sound): the observer,
// the commands and, on the scripted platform's null device, the mixing of the
// frame's 20 ms of sound, which the game does on the audio thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "game/Animation.h"
#include "game/Combat.h"
#include "game/Controls.h"
#include "game/Monsters.h"
#include "game/Physics.h"
#include "game/SpatialIndex.h"
#include "platform/ScriptedPlatform.h"
#include "sound/Sound.h"
#include "support/StressScenes.h"
#include "support/Summary.h"
#include "world/DataError.h"

namespace {

constexpr int FramesPerCycle = 16;
constexpr uint32_t FrameMs = 20;
constexpr uint32_t Seed = 4242;

// What the steps change in an entity, saved at the start of the cycle.
struct TEntityStart {
  int32_t Frame, AnimStart, State, FloorIndex, FallStart, Health;
  TGLVectord3 Position, Rotation;
  bool Falling;
  TFallTable FallTable;
};

TEntityStart Save(const TMultiOb& m) {
  return {m.Frame, m.AnimStart, m.State, m.FloorIndex, m.FallStart, m.Health, m.Position, m.Rotation, m.Falling,
          m.FallTable};
}

void Restore(TMultiOb& m, const TEntityStart& s) {
  m.Frame = s.Frame;
  m.AnimStart = s.AnimStart;
  m.State = s.State;
  m.FloorIndex = s.FloorIndex;
  m.FallStart = s.FallStart;
  m.Health = s.Health;
  m.Position = s.Position;
  m.Rotation = s.Rotation;
  m.Falling = s.Falling;
  m.FallTable = s.FallTable;
}

struct TScene {
  std::unique_ptr<TMap> Map;
  std::vector<TEntityStart> Monsters, Plants;
  size_t Faces = 0;
  std::string Error;
};

TScriptedPlatform* Platform = nullptr;
constexpr uint32_t StartTick = 5000000;

// Scenes are made once and kept; the one in play is moved into GameMap.
std::map<std::string, TScene>& Scenes() {
  static std::map<std::string, TScene> scenes;
  return scenes;
}

std::unique_ptr<TMap> LoadDefaultLevel() {
  auto map = std::make_unique<TMap>();
  map->LoadFromFile(std::string(VRESK_BIN_DIR) + "/data/Maps/E1M1");
  return map;
}

TScene& SceneFor(const std::string& name, int faces, int chasers) {
  auto& scenes = Scenes();
  auto it = scenes.find(name);
  if (it != scenes.end()) return it->second;
  TScene& s = scenes[name];
  try {
    if (faces == 0) {
      s.Map = LoadDefaultLevel();
    } else {
      s.Map = StressScene::MakeMap(faces, 7);
      StressScene::AddChasers(*s.Map, chasers, 0, 0, 11);
    }
    for (const auto& m : s.Map->Monsters) s.Monsters.push_back(Save(*m));
    for (const auto& p : s.Map->Plants) s.Plants.push_back(Save(*p));
    s.Faces = StressScene::FaceCount(*s.Map);
  } catch (const std::exception& e) {
    s.Error = e.what();
  }
  return s;
}

// Puts the scene in play, indexed, with the player at the origin.
void Install(TScene& s) {
  ResetGameState();
  Platform = &UseScriptedPlatform();
  GameMap = std::move(s.Map);
  BuildSpatialIndex();
}

void Uninstall(TScene& s) {
  s.Map = std::move(GameMap);
  DropSpatialIndex();
  ResetGameState();
}

void StartCycle(TScene& s) {
  Platform->Tick = StartTick;
  SeedRandom(Seed);
  for (size_t i = 0; i < s.Monsters.size(); ++i) Restore(*GameMap->Monsters[i], s.Monsters[i]);
  for (size_t i = 0; i < s.Plants.size(); ++i) Restore(*GameMap->Plants[i], s.Plants[i]);
  GameMap->Gores.clear();
  PlayerX = PlayerZ = 0;
  PlayerY = StressScene::TerrainHeight(0, 0);
  CameraYaw = 0;
  SpeedForward = SpeedLeft = SpeedRight = SpeedBack = 0;
  IsJumping = false;
  PlayerDead = false;
  // Bites must not end the run: a dead player stops the hunters.
  PlayerHealth = 1000000;
  GunState = 0;
  GunAnimStart = 0;
  ShotPending = false;
  Platform->HeldKeys = {VK_W, VK_LBUTTON};
}

void Frame() {
  Platform->AdvanceMs(FrameMs);
  // What the shell's frame clock and mouse look would have set.
  TickNow = static_cast<int32_t>(GetTickCount());
  TimeFactor = FrameMs / TimeFactorMs;
  CameraYaw += 2;
  PlayerControls();
  UpdateMonsters();
  UpdatePhysics();
  AnimateEntities();
  UpdateCombat();
}

void BM_GameplayStep(benchmark::State& state, std::string name, int faces, int chasers, bool index, bool sound) {
  TScene& s = SceneFor(name, faces, chasers);
  if (!s.Error.empty()) {
    state.SkipWithError(s.Error.c_str());
    return;
  }
  Install(s);
  UseSpatialIndex = index;
  if (sound) {
    // The pack's effects, loaded on the first frame; the null device opens.
    AppDir = VRESK_BIN_DIR "/";
    SoundEnabled = true;
    StartCycle(s);
    Frame();
    UpdateSound();
  }
  for (auto _ : state) {
    StartCycle(s);
    for (int f = 0; f < FramesPerCycle; ++f) {
      Frame();
      if (sound) UpdateSound();
    }
  }
  if (sound) {
    state.counters["mixed_s"] = static_cast<double>(Platform->AudioFramesMixed) / MixRate;
    SoundEnabled = false;
    ResetSound();
  }
  state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * FramesPerCycle,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["faces"] = static_cast<double>(s.Faces);
  state.counters["monsters"] = static_cast<double>(GameMap->Monsters.size());
  UseSpatialIndex = true;
  Uninstall(s);
}

struct TSceneRecipe {
  const char* Name;
  int Faces, Chasers;
};
constexpr TSceneRecipe SceneRecipes[] = {
    {"default", 0, 0},
    {"faces2k/monsters20", 2000, 20},
    {"faces2k/monsters200", 2000, 200},
    {"faces100k/monsters20", 100000, 20},
    {"faces100k/monsters200", 100000, 200},
    // 10 000 hunters in a ring of 440 square units, about three within the
    // crowd distance of each: the scan mode also separates them pair by pair.
    {"faces2k/monsters10k", 2000, 10000},
};

// SeparateMonsters alone on the 10 000 hunters, the pair loop against the
// crowd cells; the headings are put back before every pass.
void BM_Separate(benchmark::State& state, bool cells) {
  TScene& s = SceneFor("faces2k/monsters10k", 2000, 10000);
  if (!s.Error.empty()) {
    state.SkipWithError(s.Error.c_str());
    return;
  }
  Install(s);
  UseSpatialIndex = cells;
  for (auto _ : state) {
    StartCycle(s);
    SeparateMonsters();
  }
  state.counters["monsters"] = static_cast<double>(GameMap->Monsters.size());
  UseSpatialIndex = true;
  Uninstall(s);
}

void RegisterAll() {
  for (bool cells : {false, true})
    benchmark::RegisterBenchmark(cells ? "Separate/monsters10k/cells" : "Separate/monsters10k/pairs", BM_Separate,
                                 cells)
        ->Unit(benchmark::kMicrosecond);
  for (const auto& sc : SceneRecipes)
    for (bool index : {false, true}) {
      const std::string name = std::string("Gameplay/") + sc.Name + (index ? "/index" : "/scan");
      benchmark::RegisterBenchmark(name.c_str(), BM_GameplayStep, std::string(sc.Name), sc.Faces, sc.Chasers, index,
                                   false)
          ->Unit(benchmark::kMicrosecond);
    }
  benchmark::RegisterBenchmark("Gameplay/default/sound", BM_GameplayStep, std::string("default"), 0, 0, true, true)
      ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
  // The default level's plants draw their phases while it loads.
  Platform = &UseScriptedPlatform();
  RegisterAll();
  return RunBenchmarks(argc, argv, [](const TSummaryReporter& report) {
    for (const TSceneRecipe& recipe : SceneRecipes) {
      const char* scene = recipe.Name;
      const std::string scan = std::string("Gameplay/") + scene + "/scan", index = std::string("Gameplay/") + scene + "/index";
      if (!report.Has(scan) || !report.Has(index)) continue;
      const double scanFrame = report.Seconds(scan) / FramesPerCycle, indexFrame = report.Seconds(index) / FramesPerCycle;
      std::printf("summary: gameplay step, %s: scan %s, index %s a frame: the index %.0f times as fast\n", scene,
                  Readable(scanFrame).c_str(), Readable(indexFrame).c_str(), scanFrame / indexFrame);
      PrintFigure(std::string("gameplay.") + scene + ".scan", scanFrame);
      PrintFigure(std::string("gameplay.") + scene + ".index", indexFrame);
    }
    if (report.Has("Gameplay/default/index") && report.Has("Gameplay/default/sound")) {
      const double off = report.Seconds("Gameplay/default/index") / FramesPerCycle;
      const double on = report.Seconds("Gameplay/default/sound") / FramesPerCycle;
      std::printf("summary: gameplay step, default level, sound off %s, on %s a frame (observer and mixing: %s)\n",
                  Readable(off).c_str(), Readable(on).c_str(), Readable(on - off).c_str());
      PrintFigure("gameplay.default.sound", on);
    }
    if (report.Has("Separate/monsters10k/pairs") && report.Has("Separate/monsters10k/cells")) {
      const double pairs = report.Seconds("Separate/monsters10k/pairs");
      const double cells = report.Seconds("Separate/monsters10k/cells");
      std::printf("summary: SeparateMonsters, 10 000 hunters: pair loop %s, cells %s: the cells %.0f times as fast\n",
                  Readable(pairs).c_str(), Readable(cells).c_str(), pairs / cells);
      PrintFigure("separate.monsters10k.pairs", pairs);
      PrintFigure("separate.monsters10k.cells", cells);
    }
  });
}
