// The level the save fuzzing plays on, shared by its target and the seed
// writer, whose seeds must be saves of this very level: a floor with a wall
// across it, a hunter and a monster of kind 0, a plant and a decoration.
#pragma once

#include <memory>

#include "world/Definitions.h"
#include "world/Map.h"

inline std::unique_ptr<TObjekt> SaveWorldQuad(int32_t kind, TGLVectord3 a, TGLVectord3 b, TGLVectord3 c,
                                              TGLVectord3 d) {
  auto piece = std::make_unique<TObjekt>();
  piece->PieceKind = kind;
  piece->Color = {0.5, 0.6, 0.7};
  piece->Frames = {{a, b, c, d}};
  piece->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  piece->Faces = {{0, 0, 1, 1, 2, 2}, {0, 0, 2, 2, 3, 3}};
  return piece;
}

inline std::unique_ptr<TMultiOb> SaveWorldEntity(int32_t kind, double x, double z) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  e->Position = {x, 0, z};
  e->Scale = {1, 1, 1};
  return e;
}

inline std::unique_ptr<TMap> SaveWorldMap() {
  auto map = std::make_unique<TMap>();
  map->Objects.push_back(SaveWorldQuad(FloorPiece, {-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}));
  map->Objects.push_back(SaveWorldQuad(WallPiece, {-8, 0, 4}, {8, 0, 4}, {8, 3, 4}, {-8, 3, 4}));
  map->Monsters.push_back(SaveWorldEntity(HunterKind, 0.5, -0.5));
  map->Monsters.push_back(SaveWorldEntity(0, -3, 2));
  map->Plants.push_back(SaveWorldEntity(1, 2, 2));
  map->Decos.push_back(SaveWorldEntity(0, -2, -2));
  return map;
}
