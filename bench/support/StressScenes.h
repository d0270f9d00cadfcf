// Scenes the benchmarks build for themselves: a rolling terrain of floor
// faces with pillars standing on it, of about a given number of faces, and
// hunters placed around the player already chasing. Deterministic for a seed.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "state/GameState.h"
#include "world/Map.h"
#include "world/MultiOb.h"
#include "world/Objekt.h"

namespace StressScene {

constexpr int32_t ChunkCells = 16; // terrain cells per piece side

inline double TerrainHeight(double x, double z) {
  // Gentle enough to walk everywhere (steps below 0.2 per unit).
  return 0.6 * std::sin(x * 0.13) * std::cos(z * 0.17) + 0.25 * std::sin((x + z) * 0.31);
}

inline int32_t AddVertex(TObjekt& piece, TGLVectord3 v) {
  piece.Frames[0].push_back(v);
  piece.TexCoords.push_back({v.X / 4 + v.Y / 4, v.Z / 4});
  return static_cast<int32_t>(piece.Frames[0].size() - 1);
}

inline void AddTriangle(TObjekt& piece, int32_t a, int32_t b, int32_t c) {
  piece.Faces.push_back({a, a, b, b, c, c});
}

inline TObjekt& AddPiece(TMap& map, int32_t kind, int32_t texture, TGLVectord3 color) {
  auto piece = std::make_unique<TObjekt>();
  piece->PieceKind = kind;
  piece->TextureIndex = texture;
  piece->Color = color;
  piece->Frames.emplace_back();
  map.Objects.push_back(std::move(piece));
  return *map.Objects.back();
}

inline void AddBox(TMap& map, TGLVectord3 lo, TGLVectord3 hi) {
  TObjekt& box = AddPiece(map, WallPiece, 1, {0.9, 0.85, 0.8});
  int32_t v[8];
  for (int i = 0; i < 8; ++i)
    v[i] = AddVertex(box, {i & 1 ? hi.X : lo.X, i & 2 ? hi.Y : lo.Y, i & 4 ? hi.Z : lo.Z});
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 5, 7, 3}, {0, 1, 5, 4}, {2, 3, 7, 6}};
  for (const auto& q : quads) {
    AddTriangle(box, v[q[0]], v[q[1]], v[q[2]]);
    AddTriangle(box, v[q[0]], v[q[2]], v[q[3]]);
  }
}

// About targetFaces faces: four fifths terrain (two triangles a unit cell,
// in pieces of 16 x 16 cells), one fifth pillars (boxes of 12 faces) kept
// clear of the centre, where the player starts.
inline std::unique_ptr<TMap> MakeMap(int targetFaces, uint64_t seed) {
  auto map = std::make_unique<TMap>();
  const int cells = std::max(4, static_cast<int>(std::lround(std::sqrt(0.4 * targetFaces))));
  const double half = cells / 2.0;
  for (int cz = 0; cz < cells; cz += ChunkCells)
    for (int cx = 0; cx < cells; cx += ChunkCells) {
      TObjekt& piece = AddPiece(*map, FloorPiece, 0, {0.8, 0.8, 0.75});
      const int nx = std::min(ChunkCells, cells - cx), nz = std::min(ChunkCells, cells - cz);
      for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
          const double x = cx + i - half, z = cz + j - half;
          AddVertex(piece, {x, TerrainHeight(x, z), z});
        }
      for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
          const int32_t a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
          AddTriangle(piece, a, b, d);
          AddTriangle(piece, a, d, c);
        }
    }

  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> along(-half + 1, half - 2);
  const int pillars = std::max(1, (targetFaces - 2 * cells * cells) / 12);
  for (int k = 0; k < pillars;) {
    const double x = along(rng), z = along(rng);
    if (std::fabs(x) < 3 && std::fabs(z) < 3) continue;
    const double y = TerrainHeight(x, z);
    AddBox(*map, {x, y - 0.5, z}, {x + 0.6, y + 3, z + 0.6});
    ++k;
  }
  return map;
}

// Hunters (kind 2) already chasing, on a ring 2 to 12 units around (x, z).
inline void AddChasers(TMap& map, int count, double x, double z, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> radius(2, 12), angle(0, 360);
  for (int k = 0; k < count; ++k) {
    auto m = std::make_unique<TMultiOb>();
    m->Kind = HunterKind;
    m->State = MonsterChasing;
    const double r = radius(rng), a = angle(rng) * 3.14159265358979323846 / 180;
    m->Position = {x + r * std::sin(a), 0, z + r * std::cos(a)};
    m->Position.Y = TerrainHeight(m->Position.X, m->Position.Z);
    m->Rotation.Y = angle(rng);
    m->Scale = {1, 1, 1};
    map.Monsters.push_back(std::move(m));
  }
}

inline size_t FaceCount(const TMap& map) {
  size_t n = 0;
  for (const auto& piece : map.Objects) n += piece->Faces.size();
  return n;
}

} // namespace StressScene
