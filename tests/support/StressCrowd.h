// The stress scene of the drawing benchmarks and tests: the loaded level's
// monsters replaced by 60 in rows in front of the player, all kinds in varied
// frames and headings, and a full gore list, all in view of a fixed camera at
// the origin. The level's own monsters come back when it ends.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "state/GameState.h"
#include "assets/Textures.h"

namespace StressCrowd {

// Count gores spread across the view a few units ahead.
inline void SetGores(size_t count) {
  GameMap->Gores.clear();
  for (size_t i = 0; i < count; ++i) {
    auto gore = std::make_unique<TMultiOb>();
    gore->Kind = static_cast<int32_t>(i % 2);
    const double spread = static_cast<double>(i) - static_cast<double>(count) / 2;
    gore->Position = {spread * 0.3, 0, -3 - 0.1 * static_cast<double>(i)};
    gore->Scale = {1, 1, 1};
    GameMap->Gores.push_back(std::move(gore));
  }
}

// Every monster and gore one animation frame further on, so that no render
// repeats an earlier one while the cycle is longer than what is remembered.
inline void AdvanceFrames() {
  for (auto* list : {&GameMap->Monsters, &GameMap->Gores})
    for (auto& e : *list) {
      const TModelList& models = list == &GameMap->Monsters ? MonsterModels : GoreModels;
      const int32_t count = std::max(1, models[static_cast<size_t>(e->Kind)]->FrameCount());
      e->Frame = (e->Frame + 1) % count;
    }
}

struct TScene {
  std::vector<std::unique_ptr<TMultiOb>> SavedMonsters;
  std::vector<TTextureName> SavedTargets;

  TScene() {
    SavedMonsters = std::move(GameMap->Monsters);
    SavedTargets = MonsterImpostors;
    GameMap->Monsters.clear();
    for (int i = 0; i < 60; ++i) {
      auto m = std::make_unique<TMultiOb>();
      m->Kind = i % 3;
      const int row = i / 12, column = i % 12;
      m->Position = {(column - 5.5) * 0.9, 0, -4 - 1.5 * row};
      m->Rotation = {0, i * 37.0, 0};
      m->Scale = {1, 1, 1};
      const TObjekt& model = *MonsterModels[static_cast<size_t>(m->Kind)];
      m->Frame = (i * 7) % std::max(1, model.FrameCount());
      GameMap->Monsters.push_back(std::move(m));
    }
    while (MonsterImpostors.size() < GameMap->Monsters.size()) {
      MonsterImpostors.push_back(0);
      CreateRenderTexture(MonsterImpostorSize, MonsterImpostors.back());
    }
    SetGores(30);
    PlayerX = PlayerZ = 0;
    CameraYaw = CameraPitch = 0;
  }
  ~TScene() {
    SetGores(0);
    for (size_t i = SavedTargets.size(); i < MonsterImpostors.size(); ++i) glDeleteTextures(1, &MonsterImpostors[i]);
    MonsterImpostors = SavedTargets;
    GameMap->Monsters = std::move(SavedMonsters);
  }
  TScene(const TScene&) = delete;
  TScene& operator=(const TScene&) = delete;
};

} // namespace StressCrowd
