// The face grid against the full scan: on randomised maps, the floor query,
// the player's wall probes and whole monster steps give bit-identical results
// through the index and without it, at random points and at the places where
// rounding decides (vertices, edges, the edges of face bounds, the reach).
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/FloorQuery.h"
#include "game/Geometry.h"
#include "game/Monsters.h"
#include "game/Physics.h"
#include "game/SpatialIndex.h"
#include "game_fixtures.h"
#include "support/TempDir.h"
#include "world/Writers.h"

namespace {
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Builds a map of a few hundred faces from a seed: lattice-aligned floors at
// shared heights (ties between pieces), a sloped terrain, random and sliver
// triangles, walls along lattice lines, slanted and tilted walls, boxes with
// tops that never push, and faces the readers let through but no probe can
// use: NaN, infinite, huge, degenerate, indices outside the piece.
class TMapMaker {
public:
  explicit TMapMaker(uint64_t seed) : Rng(seed) {}

  void Make() {
    for (int p = 0; p < 3; ++p) {
      TObjekt& floor = Piece(FloorPiece);
      for (int q = 0; q < 10; ++q) {
        const double x0 = Lattice(-8, 6), z0 = Lattice(-8, 6), y = 0.5 * Pick(4);
        const double x1 = x0 + Lattice(0.25, 3), z1 = z0 + Lattice(0.25, 3);
        Quad(floor, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
      }
    }
    Piece(1); // drawn only, between floors: piece indices skip it
    TObjekt& terrain = Piece(FloorPiece);
    const double tx = Lattice(-8, 0), tz = Lattice(-8, 0);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        auto at = [&](int a, int b) { return TGLVectord3{tx + a, HeightAt(a, b), tz + b}; };
        Quad(terrain, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      }
    TObjekt& loose = Piece(FloorPiece);
    for (int k = 0; k < 12; ++k) {
      const TGLVectord3 a = RandomPoint(), b = RandomPoint(), c = RandomPoint();
      Tri(loose, a, b, c);
    }
    for (int k = 0; k < 4; ++k) { // long and thin, yet not parallel to the ray
      const TGLVectord3 a = RandomPoint();
      const TGLVectord3 b{a.X + Uniform(-6, 6), a.Y + Uniform(-1, 1), a.Z + Uniform(-6, 6)};
      const double s = Uniform(1e-6, 1e-3);
      Tri(loose, a, b, {a.X + s, b.Y, a.Z - s});
    }
    TObjekt& odd = Piece(FloorPiece);
    Tri(odd, {NaN, 0, 0}, {1, 0, 0}, {0, 0, 1});
    Tri(odd, {-Inf, 1, -9}, {9, 1, -9}, {9, 1, 9});
    Tri(odd, {-1e13, -0.5, -1e13}, {1e13, -0.5, -1e13}, {0, -0.5, 1e13});
    Tri(odd, {-200, -1, -200}, {200, -1, -200}, {0, -1, 200});
    Tri(odd, {0, 0, 0}, {1, 1, 1}, {2, 2, 2});     // degenerate
    Tri(odd, {2, 0, 2}, {2, 3, 2}, {2, 0, 5});     // vertical: parallel to the ray
    odd.Faces.push_back({0, 0, 1, 0, 99, 0});       // a corner outside the piece
    Tri(odd, {0.3, 101, 0.3}, {5, 101, 0.3}, {0.3, 101, 5}); // above the probe origin
    auto frameless = std::make_unique<TObjekt>();
    frameless->PieceKind = FloorPiece;
    frameless->Faces.push_back({});
    GameMap->Objects.push_back(std::move(frameless));
    GameMap->Objects.push_back(nullptr);

    TObjekt& walls = Piece(WallPiece);
    for (int k = 0; k < 20; ++k) {
      double a = Lattice(-8, 8), b0 = Lattice(-8, 6), b1 = b0 + Lattice(0.25, 4);
      double y0 = Lattice(-1, 2), y1 = y0 + Lattice(0.25, 3);
      if (Pick(2))
        Quad(walls, {b0, y0, a}, {b1, y0, a}, {b1, y1, a}, {b0, y1, a});
      else
        Quad(walls, {a, y0, b0}, {a, y0, b1}, {a, y1, b1}, {a, y1, b0});
    }
    TObjekt& slanted = Piece(WallPiece);
    for (int k = 0; k < 10; ++k) {
      TGLVectord3 a = RandomPoint(), b = RandomPoint();
      double y1 = a.Y + Uniform(0.2, 3);
      Quad(slanted, a, {b.X, a.Y, b.Z}, {b.X, y1, b.Z}, {a.X, y1, a.Z});
    }
    TObjekt& tilted = Piece(WallPiece);
    for (int k = 0; k < 6; ++k) {
      const TGLVectord3 a = RandomPoint(), b = RandomPoint(), c = RandomPoint();
      Tri(tilted, a, b, c);
    }
    Tri(tilted, {1, 0, NaN}, {1, 1, 0}, {1, 0, 1});
    Tri(tilted, {-1e13, 0, 0}, {1e13, 0, 1}, {0, 3, 0});
    for (int k = 0; k < 2; ++k) {
      TObjekt& box = Piece(WallPiece);
      const TGLVectord3 lo{Lattice(-8, 6), Lattice(-1, 1), Lattice(-8, 6)};
      const TGLVectord3 hi{lo.X + Lattice(0.25, 2), lo.Y + Lattice(0.25, 2), lo.Z + Lattice(0.25, 2)};
      Box(box, lo, hi);
    }
    // The same wall twice, in two pieces: both push, in list order.
    TObjekt& twin = Piece(WallPiece);
    const TObjekt& first = *GameMap->Objects[static_cast<size_t>(WallPieceIndex)];
    twin.Frames = first.Frames;
    twin.Faces = {first.Faces[0], first.Faces[1]};
  }

  // Points where rounding decides: every face's corners, edge points, and
  // points one unit in the last place inside and outside its X-Z bounds, and
  // for walls the points at the reach along the normal and just around it.
  std::vector<TGLVectord3> CriticalPoints() {
    std::vector<TGLVectord3> points;
    for (const auto& piece : GameMap->Objects) {
      if (!piece || piece->Frames.empty()) continue;
      for (const TFace& f : piece->Faces) {
        TGLVectord3 v[3];
        if (!GetFaceCorners(*piece, f, v[0], v[1], v[2])) continue;
        bool finite = true;
        for (const auto& c : v) finite = finite && std::isfinite(c.X) && std::isfinite(c.Z) && std::fabs(c.X) < 1e3;
        if (!finite) continue;
        double x0 = std::fmin(v[0].X, std::fmin(v[1].X, v[2].X)), x1 = std::fmax(v[0].X, std::fmax(v[1].X, v[2].X));
        double z0 = std::fmin(v[0].Z, std::fmin(v[1].Z, v[2].Z)), z1 = std::fmax(v[0].Z, std::fmax(v[1].Z, v[2].Z));
        for (int k = 0; k < 3; ++k) {
          const TGLVectord3& a = v[k];
          const TGLVectord3& b = v[(k + 1) % 3];
          points.push_back(a);
          points.push_back({(a.X + b.X) / 2, a.Y, (a.Z + b.Z) / 2});
          double s = Uniform(0, 1);
          points.push_back({a.X + s * (b.X - a.X), a.Y, a.Z + s * (b.Z - a.Z)});
        }
        const double mz = Uniform(z0, z1), mx = Uniform(x0, x1);
        for (double reach : {0.0, 0.2}) {
          for (double x : {x0 - reach, x1 + reach})
            for (double dir : {-Inf, Inf}) points.push_back({std::nextafter(x, dir), v[0].Y, mz});
          for (double z : {z0 - reach, z1 + reach})
            for (double dir : {-Inf, Inf}) points.push_back({mx, v[0].Y, std::nextafter(z, dir)});
        }
        double nx, nz;
        if (piece->PieceKind == WallPiece && WallFaceNormal(v[0], v[1], v[2], nx, nz)) {
          const double s = Uniform(0, 1), r = Uniform(0, 1 - s);
          const TGLVectord3 on{v[0].X + s * (v[1].X - v[0].X) + r * (v[2].X - v[0].X), 0,
                               v[0].Z + s * (v[1].Z - v[0].Z) + r * (v[2].Z - v[0].Z)};
          for (double d : {0.2, -0.2, 0.2 * (1 + 1e-15), -0.2 * (1 + 1e-15), 0.2 * (1 - 1e-15), 0.1, 0.0})
            points.push_back({on.X + d * nx, 0, on.Z + d * nz});
        }
      }
    }
    return points;
  }

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(Rng); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
  double Lattice(double lo, double hi) { return lo + 0.25 * Pick(static_cast<int>((hi - lo) / 0.25) + 1); }
  TGLVectord3 RandomPoint() { return {Uniform(-8, 8), Uniform(-1, 3), Uniform(-8, 8)}; }

  int32_t WallPieceIndex = -1;

private:
  TObjekt& Piece(int32_t kind) {
    auto p = std::make_unique<TObjekt>();
    p->PieceKind = kind;
    p->Frames.emplace_back();
    GameMap->Objects.push_back(std::move(p));
    if (kind == WallPiece && WallPieceIndex < 0) WallPieceIndex = static_cast<int32_t>(GameMap->Objects.size() - 1);
    return *GameMap->Objects.back();
  }
  double HeightAt(int a, int b) {
    const uint64_t key = static_cast<uint64_t>(a * 31 + b);
    if (Heights.size() <= key) Heights.resize(key + 1, NaN);
    if (std::isnan(Heights[key])) Heights[key] = Pick(3) ? Uniform(-0.5, 1.5) : Lattice(0, 1);
    return Heights[key];
  }
  static int32_t Add(TObjekt& o, TGLVectord3 v) {
    o.Frames[0].push_back(v);
    return static_cast<int32_t>(o.Frames[0].size() - 1);
  }
  static void Tri(TObjekt& o, TGLVectord3 a, TGLVectord3 b, TGLVectord3 c) {
    o.Faces.push_back({Add(o, a), 0, Add(o, b), 0, Add(o, c), 0});
  }
  static void Quad(TObjekt& o, TGLVectord3 a, TGLVectord3 b, TGLVectord3 c, TGLVectord3 d) {
    Tri(o, a, b, c);
    Tri(o, a, c, d);
  }
  static void Box(TObjekt& o, TGLVectord3 lo, TGLVectord3 hi) {
    auto p = [&](int x, int y, int z) { return TGLVectord3{x ? hi.X : lo.X, y ? hi.Y : lo.Y, z ? hi.Z : lo.Z}; };
    Quad(o, p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0));
    Quad(o, p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1));
    Quad(o, p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0));
    Quad(o, p(1, 0, 0), p(1, 0, 1), p(1, 1, 1), p(1, 1, 0));
    Quad(o, p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)); // bottom and top: never push
    Quad(o, p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1));
  }

  std::mt19937_64 Rng;
  std::vector<double> Heights;
};

class SpatialIndexTest : public GameTest {
protected:
  void TearDown() override {
    UseSpatialIndex = true;
    DropSpatialIndex();
    GameTest::TearDown();
  }

  // Records the first few differences, so a failure shows where it happened.
  void Differ(const std::string& what) {
    if (Differences++ < 5) ADD_FAILURE() << what;
  }
  int Differences = 0;
};

std::string Point(double x, double z, double y) {
  std::ostringstream s;
  s.precision(17);
  s << "(" << x << ", " << z << ") at " << y;
  return s.str();
}

TEST_F(SpatialIndexTest, FloorAndWallQueriesMatchTheScanBitForBit) {
  size_t positions = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    GameMap = std::make_unique<TMap>();
    TMapMaker maker(seed);
    maker.Make();
    BuildSpatialIndex();
    const TSpatialIndex* index = ActiveSpatialIndex();
    ASSERT_NE(index, nullptr);
    // The grid must really narrow the search, and the odd faces must be in
    // the always-tested lists, or the comparison proves little.
    EXPECT_GT(index->Floors.CellCount(), 16u);
    EXPECT_GT(index->Walls.CellCount(), 16u);
    EXPECT_GE(index->Floors.AlwaysCount(), 3u);
    EXPECT_GE(index->Walls.AlwaysCount(), 1u);

    std::vector<TGLVectord3> points = maker.CriticalPoints();
    for (int k = 0; k < 3000; ++k) points.push_back({maker.Uniform(-10, 10), 0, maker.Uniform(-10, 10)});
    for (int k = 0; k < 1500; ++k) points.push_back({maker.Lattice(-9, 9), 0, maker.Lattice(-9, 9)});
    for (double x : {NaN, Inf, -Inf, 1e200, 0.5}) points.push_back({x, 0, x == 0.5 ? NaN : 0.5});

    for (const TGLVectord3& p : points) {
      ++positions;
      // Probe heights and feet on the lattice, and where the knee and head
      // rays run exactly along the lattice heights of wall edges.
      const double special[] = {100, -2000, maker.Lattice(-1, 4)};
      const double probes[] = {special[maker.Pick(3)], maker.Uniform(-1, 4)};
      for (double probeY : probes) {
        double result[2], tops[2];
        int32_t hit[2], topHit[2];
        for (int mode = 0; mode < 2; ++mode) {
          UseSpatialIndex = mode == 1;
          FloorHitIndex = -5;
          result[mode] = FloorHeightAt(p.X, p.Z, probeY);
          hit[mode] = FloorHitIndex;
          int32_t top = -5;
          tops[mode] = WallTopHeightAt(p.X, p.Z, probeY, top);
          topHit[mode] = top;
        }
        if (!Same(tops[0], tops[1]) || topHit[0] != topHit[1])
          Differ("wall top at " + Point(p.X, p.Z, probeY));
        if (!Same(result[0], result[1]) || hit[0] != hit[1])
          Differ("floor at " + Point(p.X, p.Z, probeY) + ": scan " + std::to_string(result[0]) + " piece " +
                 std::to_string(hit[0]) + ", index " + std::to_string(result[1]) + " piece " + std::to_string(hit[1]));
      }

      const double feet = maker.Lattice(-1.5, 3) - 0.2 * maker.Pick(2) - 0.8 * maker.Pick(2);
      // Half the probes end a step, which is held on its side of the faces.
      const bool step = maker.Pick(2) == 1;
      const double walkX = step ? maker.Uniform(-0.19, 0.19) : 0, walkZ = step ? maker.Uniform(-0.19, 0.19) : 0;
      double x[2], z[2];
      bool moving[2];
      for (int mode = 0; mode < 2; ++mode) {
        UseSpatialIndex = mode == 1;
        PlayerX = p.X;
        PlayerY = feet;
        PlayerZ = p.Z;
        PlayerWalkX = walkX;
        PlayerWalkZ = walkZ;
        IsMoving = true;
        PushPlayerFromWalls();
        x[mode] = PlayerX;
        z[mode] = PlayerZ;
        moving[mode] = IsMoving;
      }
      if (!Same(x[0], x[1]) || !Same(z[0], z[1]) || moving[0] != moving[1])
        Differ("walls at " + Point(p.X, p.Z, feet));
    }
  }
  EXPECT_GE(positions, 100000u);
  EXPECT_EQ(Differences, 0);
}

// Everything a monster step leaves behind, bit for bit.
std::vector<uint64_t> Snapshot() {
  std::vector<uint64_t> s;
  auto put = [&](double v) { s.push_back(std::bit_cast<uint64_t>(v)); };
  for (const auto& m : GameMap->Monsters) {
    put(m->Position.X);
    put(m->Position.Y);
    put(m->Position.Z);
    put(m->Rotation.Y);
    s.push_back(static_cast<uint64_t>(m->State) << 32 | static_cast<uint32_t>(m->FloorIndex));
    s.push_back(static_cast<uint64_t>(m->Falling) << 32 | static_cast<uint32_t>(m->FallStart));
  }
  put(PlayerX);
  put(PlayerY);
  put(PlayerZ);
  s.push_back(static_cast<uint64_t>(IsMoving) << 32 | static_cast<uint32_t>(PlayerFloorIndex));
  s.push_back(static_cast<uint64_t>(IsJumping));
  return s;
}

TEST_F(SpatialIndexTest, MonsterStepsMatchTheScan) {
  for (uint64_t seed = 11; seed <= 14; ++seed) {
    std::vector<std::vector<uint64_t>> runs[2];
    for (int mode = 0; mode < 2; ++mode) {
      ResetGameState();
      Platform = &UseScriptedPlatform();
      SeedRandom(static_cast<uint32_t>(seed));
      GameMap = std::make_unique<TMap>();
      TMapMaker maker(seed);
      maker.Make();
      for (int k = 0; k < 40; ++k) {
        const int32_t kind = k % 5 == 0 ? maker.Pick(2) : 2;
        const TGLVectord3 at{maker.Uniform(-8, 8), maker.Lattice(-0.5, 2), maker.Uniform(-8, 8)};
        const int32_t state = k % 7 == 0 ? 3 : maker.Pick(3);
        AddMonster(kind, at, state).Rotation.Y = maker.Uniform(0, 360);
      }
      // A crowd on one spot, so that scattering draws headings as well.
      for (int k = 0; k < 4; ++k) AddMonster(2, {1.25, 0, 1.25}, 1);
      UseSpatialIndex = mode == 1;
      BuildSpatialIndex();
      ASSERT_EQ(ActiveSpatialIndex() != nullptr, mode == 1);
      PlayerX = 0.5;
      PlayerZ = 0.5;
      for (int frame = 0; frame < 40; ++frame) {
        Platform->AdvanceMs(16 + 9 * static_cast<uint32_t>(frame % 4));
        TimeFactor = (16 + 9 * (frame % 4)) / TimeFactorMs;
        PlayerX += maker.Uniform(-0.3, 0.3);
        PlayerZ += maker.Uniform(-0.3, 0.3);
        UpdateMonsters();
        UpdatePhysics();
        runs[mode].push_back(Snapshot());
      }
    }
    for (size_t frame = 0; frame < runs[0].size(); ++frame)
      if (runs[0][frame] != runs[1][frame]) {
        Differ("map " + std::to_string(seed) + ", frame " + std::to_string(frame));
        break;
      }
  }
  EXPECT_EQ(Differences, 0);
}

TEST_F(SpatialIndexTest, ServesOnlyTheMapItWasBuiltFor) {
  AddFloor(0, -1, -1, 1, 1);
  AddFloor(2, -1, -1, 1, 1);
  BuildSpatialIndex();
  ASSERT_NE(ActiveSpatialIndex(), nullptr);

  // A piece added after the build: the index no longer answers, the scan
  // sees the new floor.
  AddFloor(5, -1, -1, 1, 1);
  EXPECT_EQ(ActiveSpatialIndex(), nullptr);
  EXPECT_EQ(FloorHeightAt(0, 0, 10), 5);

  BuildSpatialIndex();
  EXPECT_EQ(FloorHeightAt(0, 0, 10), 5);
  EXPECT_EQ(FloorHitIndex, 2);

  // Another map object, even one with as many pieces.
  auto other = std::make_unique<TMap>();
  std::swap(other, GameMap);
  AddFloor(1, -1, -1, 1, 1);
  AddFloor(1, -1, -1, 1, 1);
  AddFloor(1, -1, -1, 1, 1);
  EXPECT_EQ(ActiveSpatialIndex(), nullptr);
  EXPECT_EQ(FloorHeightAt(0, 0, 10), 1);

  GameMap.reset();
  BuildSpatialIndex();
  EXPECT_EQ(ActiveSpatialIndex(), nullptr);
  EXPECT_EQ(FloorHeightAt(0, 0, 10), -899);
}

TEST_F(SpatialIndexTest, AMapLoadedAgainIntoTheSameObjectIsNotServedByTheOldIndex) {
  // Two map files of one floor each, at heights 0 and 3: the same piece count.
  TTempDir dir;
  for (double height : {0.0, 3.0}) {
    GameMap = std::make_unique<TMap>();
    AddFloor(height, -1, -1, 1, 1);
    GameMap->Objects[0]->TexCoords.assign(1, {}); // the file wants the faces' texture coordinate
    WriteMapFile(dir.File(height == 0 ? "low" : "high"), *GameMap);
  }
  GameMap = std::make_unique<TMap>();
  GameMap->LoadFromFile(dir.File("low"));
  BuildSpatialIndex();
  ASSERT_NE(ActiveSpatialIndex(), nullptr);
  EXPECT_EQ(FloorHeightAt(0, 0, 10), 0);
  GameMap->LoadFromFile(dir.File("high"));
  EXPECT_EQ(ActiveSpatialIndex(), nullptr);
  EXPECT_EQ(FloorHeightAt(0, 0, 10), 3);
}
} // namespace
