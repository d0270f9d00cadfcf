// Small maps built in code for the gameplay tests: a fresh game state on the
// scripted platform, and floor, wall and monster pieces pushed onto GameMap.
#pragma once

#include <memory>
#include <vector>

#include "state/GameState.h"
#include "platform/ScriptedPlatform.h"
#include "world/Map.h"
#include "world/MultiOb.h"

#include <gtest/gtest.h>

inline TObjekt& AddQuad(int32_t pieceKind, TGLVectord3 a, TGLVectord3 b, TGLVectord3 c,
                        TGLVectord3 d) {
  auto piece = std::make_unique<TObjekt>();
  piece->PieceKind = pieceKind;
  piece->Frames.push_back({a, b, c, d});
  piece->Faces.push_back({0, 0, 1, 0, 2, 0});
  piece->Faces.push_back({0, 0, 2, 0, 3, 0});
  GameMap->Objects.push_back(std::move(piece));
  return *GameMap->Objects.back();
}

// Horizontal quad at height y over [x0, x1] x [z0, z1].
inline TObjekt& AddFloor(double y, double x0, double z0, double x1, double z1,
                         int32_t pieceKind = FloorPiece) {
  return AddQuad(pieceKind, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}

// Vertical quad in the plane Z = z, over x0 .. x1 and heights y0 .. y1.
inline TObjekt& AddWallZ(double z, double x0, double x1, double y0, double y1,
                         int32_t pieceKind = WallPiece) {
  return AddQuad(pieceKind, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

// Vertical quad in the plane X = x, over z0 .. z1 and heights y0 .. y1.
inline TObjekt& AddWallX(double x, double z0, double z1, double y0, double y1,
                         int32_t pieceKind = WallPiece) {
  return AddQuad(pieceKind, {x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0});
}

// A closed box [x0, x1] x [y0, y1] x [z0, z1] as one piece (a solid block of
// wall, by default), its faces counter-clockwise seen from outside.
inline TObjekt& AddBox(double x0, double y0, double z0, double x1, double y1, double z1,
                       int32_t pieceKind = WallPiece) {
  auto piece = std::make_unique<TObjekt>();
  piece->PieceKind = pieceKind;
  // Corner i has X from bit 0, Y from bit 1, Z from bit 2.
  std::vector<TGLVectord3> v;
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0});
  piece->Frames.push_back(v);
  const int32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    piece->Faces.push_back({q[0], 0, q[1], 0, q[2], 0});
    piece->Faces.push_back({q[0], 0, q[2], 0, q[3], 0});
  }
  GameMap->Objects.push_back(std::move(piece));
  return *GameMap->Objects.back();
}

inline TMultiOb& AddMonster(int32_t kind, TGLVectord3 at, int32_t state = 0) {
  auto m = std::make_unique<TMultiOb>();
  m->Kind = kind;
  m->State = state;
  m->Position = at;
  GameMap->Monsters.push_back(std::move(m));
  return *GameMap->Monsters.back();
}

// Every gameplay test starts from program-start state, a scripted platform
// with a fixed seed, and an empty map.
class GameTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGameState();
    Platform = &UseScriptedPlatform();
    SeedRandom(20240601);
    GameMap = std::make_unique<TMap>();
  }
  void TearDown() override { ResetGameState(); }

  TScriptedPlatform* Platform = nullptr;
};
