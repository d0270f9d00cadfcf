// The generated data pack and the default level: the same bytes on every
// run, a pack the game's own start-up loads with every list at its length, a
// level that holds every mechanic and keeps the player inside, models that
// fit the views they are drawn with, and pictures laid out as the game reads
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>

#include "contentgen/Content.h"
#include "game/FloorQuery.h"
#include "game/Geometry.h"
#include "game/Jumping.h"
#include "game/Physics.h"
#include "mapc/Coplanar.h"
#include "mapc/MapCompiler.h"
#include "support/StartupData.h"
#include "support/TempDir.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace fs = std::filesystem;

namespace {

// One pack for the whole file: generating takes a few seconds.
class Pack : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TTempDir;
    GenerateContent(Dir->File("data"));
    fs::create_directories(Dir->File("data/Maps"));
    WriteMapFile(Dir->File("data/Maps/E1M1"), CompileMapFile(VRESK_SOURCE_DIR "/content/maps/E1M1.vmap"));
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static TTempDir* Dir;
};
TTempDir* Pack::Dir = nullptr;

std::map<std::string, std::vector<uint8_t>> Files(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = ReadWholeFile(e.path().string());
  return out;
}

} // namespace

TEST_F(Pack, IsTheSameOnEveryRun) {
  TTempDir again;
  GenerateContent(again.Path);
  auto first = Files(Dir->File("data"));
  first.erase("Maps/E1M1");
  const auto second = Files(again.Path);
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    auto it = second.find(name);
    ASSERT_NE(it, second.end()) << name;
    EXPECT_TRUE(bytes == it->second) << name << " differs between two runs";
  }
  // Plant models and skins share the one folder the game reaches by both cases.
  EXPECT_TRUE(first.count("Plants/plant_1") && first.count("Plants/plant_1.png"));
}

TEST_F(Pack, TheGameStartsOnIt) {
  startup_data::THeadless headless(Dir->Path);
  ASSERT_NO_THROW(InitGame());
  EXPECT_TRUE(static_cast<bool>(Application.OnIdle)) << "start-up did not reach the frame loop";
  EXPECT_EQ(MonsterModels.size(), 3u);
  EXPECT_EQ(GunModels.size(), 1u);
  EXPECT_EQ(GoreModels.size(), 2u);
  EXPECT_EQ(DecoModels.size(), 2u);
  EXPECT_EQ(PlantModels.size(), 2u);
  EXPECT_EQ(WorldTextures.size(), static_cast<size_t>(WorldTextureCount));
  EXPECT_EQ(SkyboxTextures.size(), 6u);
  EXPECT_EQ(InterfaceTextures.size(), 2u);
  // Every frame the animation selects exists.
  for (int k = 0; k < 3; ++k) EXPECT_GE(MonsterModels[k]->FrameCount(), MonsterFrameCounts[k]) << "monster " << k;
  EXPECT_GE(GunModels[0]->FrameCount(), 70);
  for (const auto& g : GoreModels) EXPECT_GE(g->FrameCount(), 20);
  EXPECT_GE(PlantModels[0]->FrameCount(), 300);
  EXPECT_GE(PlantModels[1]->FrameCount(), 150);
  for (const auto& d : DecoModels) EXPECT_EQ(d->FrameCount(), 1);
  ASSERT_TRUE(GameMap);
  EXPECT_EQ(MonsterImpostors.size(), GameMap->Monsters.size());
}

TEST_F(Pack, TheLevelHoldsEveryMechanic) {
  startup_data::THeadless headless(Dir->Path);
  InitGame();
  const TMap& map = *GameMap;

  // The start: on piece 0, a neutral floor at height 0.
  const TObjekt& first = *map.Objects[0];
  EXPECT_EQ(first.PieceKind, 3);
  EXPECT_LT(std::max({first.Color.X, first.Color.Y, first.Color.Z}) - std::min({first.Color.X, first.Color.Y, first.Color.Z}),
            0.15);
  EXPECT_EQ(FloorHeightAt(0, 0, 0.2), 0);
  EXPECT_EQ(FloorHitIndex, 0);

  // Monsters: all three kinds, at least twelve, each on its floor, no hunter
  // near the start.
  ASSERT_GE(map.Monsters.size(), 12u);
  std::set<int32_t> kinds;
  for (const auto& m : map.Monsters) {
    kinds.insert(m->Kind);
    const TGLVectord3& p = m->Position;
    EXPECT_NEAR(FloorHeightAt(p.X, p.Z, p.Y + 0.3), p.Y, 0.01) << "monster at " << p.X << " " << p.Z;
    if (m->Kind == 2) {
      EXPECT_GT(std::hypot(p.X, p.Z), 10) << "hunter at " << p.X << " " << p.Z;
    }
  }
  EXPECT_EQ(kinds.size(), 3u);
  for (const auto* list : {&map.Plants, &map.Decos}) {
    std::set<int32_t> k;
    bool turned = false, scaled = false;
    for (const auto& e : *list) {
      k.insert(e->Kind);
      turned = turned || e->Rotation.Y != 0;
      scaled = scaled || e->Scale.X != 1;
    }
    EXPECT_EQ(k.size(), 2u);
    EXPECT_TRUE(turned && scaled);
  }

  // Pieces: walls, floors, drawn-only ones, a wall too low to block, areas in
  // several colours.
  std::set<int32_t> pieceKinds;
  std::set<std::tuple<double, double, double>> colours;
  bool lowWall = false;
  for (const auto& o : map.Objects) {
    pieceKinds.insert(o->PieceKind);
    colours.insert({o->Color.X, o->Color.Y, o->Color.Z});
    if (o->PieceKind != 2) continue;
    double lo = 1e9, hi = -1e9;
    for (const TGLVectord3& v : o->Frames[0]) lo = std::min(lo, v.Y), hi = std::max(hi, v.Y);
    lowWall = lowWall || hi - lo < 0.2;
  }
  EXPECT_TRUE(pieceKinds.count(2) && pieceKinds.count(3) && pieceKinds.size() >= 3);
  EXPECT_TRUE(lowWall);
  EXPECT_GE(colours.size(), 6u);

  // Floors on a grid: several heights, a floor under a floor (other than the
  // lowest floor of all, which lies under everything), a drop of more than 5
  // between neighbouring points.
  double lowest = 1e9;
  for (const auto& o : map.Objects)
    if (o->PieceKind == 3)
      for (const TGLVectord3& v : o->Frames[0]) lowest = std::min(lowest, v.Y);
  std::set<long> heights;
  bool overhang = false, drop = false;
  std::map<std::pair<int, int>, double> top;
  for (int i = -60; i <= 60; ++i)
    for (int j = -80; j <= 30; ++j) {
      double x = i * 0.5 + 0.13, z = j * 0.5 + 0.11;
      double h = FloorHeightAt(x, z, 90);
      if (h < -100) continue;
      top[{i, j}] = h;
      heights.insert(std::lround(h * 100));
      double below = FloorHeightAt(x, z, h - 2);
      overhang = overhang || below > lowest + 0.1;
    }
  for (const auto& [ij, h] : top) {
    auto right = top.find({ij.first + 1, ij.second});
    auto down = top.find({ij.first, ij.second + 1});
    if (right != top.end() && std::fabs(right->second - h) > 5) drop = true;
    if (down != top.end() && std::fabs(down->second - h) > 5) drop = true;
  }
  EXPECT_GE(heights.size(), 5u);
  EXPECT_TRUE(overhang);
  EXPECT_TRUE(drop);
}

TEST_F(Pack, WallsKeepThePlayerInside) {
  startup_data::THeadless headless(Dir->Path);
  InitGame();
  // Walk in a straight line from the start in sixteen directions, in small
  // steps, with the game's own wall push and floor following.
  for (int d = 0; d < 16; ++d) {
    PlayerX = PlayerY = PlayerZ = 0;
    IsJumping = false;
    const double a = d * 22.5 * std::numbers::pi / 180;
    for (int i = 0; i < 1500; ++i) {
      PlayerX += std::sin(a) * 0.05;
      PlayerZ += std::cos(a) * 0.05;
      PushPlayerFromWalls();
      UpdatePlayerHeight();
      headless.Platform.AdvanceMs(16);
    }
    EXPECT_GT(PlayerY, -1) << "fell out walking at " << d * 22.5 << " degrees";
    EXPECT_LT(std::fabs(PlayerX), 26) << d * 22.5;
    EXPECT_TRUE(PlayerZ < 12 && PlayerZ > -36) << d * 22.5;
  }
}

namespace {

// Where a player standing on floor H at one grid point can get to, by the
// map's own geometry: a walk to the next point finds its floor as the height
// update does (a step up of 0.2 at most, any drop) and meets no wall face
// within the probe reach at knee or head height; a jump goes up to 0.9.
// Wall faces are sorted into a coarse grid first, so the walk over the
// whole level tests only the faces near each step.
class TWalkGrid {
public:
  static constexpr double Cell = 0.25;
  static constexpr double X0 = -27, Z0 = -37;
  static constexpr int Nx = 216, Nz = 200;
  // The longest move tested (a jump of 1.5) and the probe reach beyond it.
  static constexpr double MaxMove = 1.8;

  explicit TWalkGrid(const TMap& map) {
    for (const auto& o : map.Objects) {
      if (o->PieceKind != 2) continue;
      for (const TFace& f : o->Faces) {
        const TGLVectord3 v[3] = {o->Frames[0][f.V0], o->Frames[0][f.V1], o->Frames[0][f.V2]};
        const double lx = std::min({v[0].X, v[1].X, v[2].X}) - MaxMove, hx = std::max({v[0].X, v[1].X, v[2].X}) + MaxMove;
        const double lz = std::min({v[0].Z, v[1].Z, v[2].Z}) - MaxMove, hz = std::max({v[0].Z, v[1].Z, v[2].Z}) + MaxMove;
        for (int i = Bucket(lx, X0); i <= Bucket(hx, X0); ++i)
          for (int j = Bucket(lz, Z0); j <= Bucket(hz, Z0); ++j)
            if (i >= 0 && j >= 0 && i < BucketsX && j < BucketsZ) Faces[i][j].push_back({v[0], v[1], v[2]});
      }
    }
  }

  static double X(int i) { return X0 + (i + 0.5) * Cell; }
  static double Z(int j) { return Z0 + (j + 0.5) * Cell; }

  // Whether a wall stops a move from (x, z) by (dx, dz) with the feet at y.
  bool Blocked(double x, double z, double dx, double dz, double y) const {
    const double len = std::hypot(dx, dz);
    const TGLVectord3 dir{dx / len, 0, dz / len};
    const auto& faces = Faces[Bucket(x, X0)][Bucket(z, Z0)];
    for (double h : {0.2, 1.0})
      for (const auto& f : faces) {
        double t = RayHitsTriangle(f[0], f[1], f[2], {x, y + h, z}, dir);
        if (t > 0 && t <= len + 0.2) return true;
      }
    return false;
  }

private:
  static constexpr int BucketsX = 60, BucketsZ = 56;
  static int Bucket(double v, double origin) { return static_cast<int>(std::floor(v - origin)); }
  std::vector<std::array<TGLVectord3, 3>> Faces[BucketsX][BucketsZ];
};

struct TReach {
  std::set<std::tuple<int, int, long>> Visited; // grid point and floor height in centimetres
  std::set<int32_t> Floors;                     // floor pieces stood on
};

TReach WalkFromTheStart(const TMap& map) {
  const TWalkGrid grid(map);
  TReach reach;
  std::vector<std::tuple<int, int, double>> open;
  auto visit = [&](int i, int j, double y) {
    if (reach.Visited.insert({i, j, std::lround(y * 100)}).second) {
      open.push_back({i, j, y});
      reach.Floors.insert(FloorHitIndex);
    }
  };
  const int si = static_cast<int>((0 - TWalkGrid::X0) / TWalkGrid::Cell);
  const int sj = static_cast<int>((0 - TWalkGrid::Z0) / TWalkGrid::Cell);
  visit(si, sj, FloorHeightAt(TWalkGrid::X(si), TWalkGrid::Z(sj), 0.2));
  const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!open.empty()) {
    auto [i, j, y] = open.back();
    open.pop_back();
    for (const auto& s : steps) {
      const int ni = i + s[0], nj = j + s[1];
      if (ni < 0 || nj < 0 || ni >= TWalkGrid::Nx || nj >= TWalkGrid::Nz) continue;
      const double x = TWalkGrid::X(i), z = TWalkGrid::Z(j), nx = TWalkGrid::X(ni), nz = TWalkGrid::Z(nj);
      const double dx = nx - x, dz = nz - z;
      const double walk = FloorHeightAt(nx, nz, y + 0.2);
      if (walk > -100 && !grid.Blocked(x, z, dx, dz, y)) visit(ni, nj, walk);
    }
    // A jump: straight on for up to 1.5 units with the feet 0.7 up, clear of
    // a low wall such as a sill, and down onto whatever floor lies below
    // 0.9 up where it ends.
    for (const auto& s : steps)
      for (int k = 1; k <= 6; ++k) {
        const int ni = i + s[0] * k, nj = j + s[1] * k;
        if (ni < 0 || nj < 0 || ni >= TWalkGrid::Nx || nj >= TWalkGrid::Nz) break;
        const double x = TWalkGrid::X(i), z = TWalkGrid::Z(j);
        if (grid.Blocked(x, z, TWalkGrid::X(ni) - x, TWalkGrid::Z(nj) - z, y + 0.7)) break;
        const double land = FloorHeightAt(TWalkGrid::X(ni), TWalkGrid::Z(nj), y + 0.9);
        if (land > y + 0.2 || (k > 1 && land > -100)) visit(ni, nj, land);
      }
  }
  return reach;
}

} // namespace

TEST_F(Pack, EveryAreaCanBeReachedFromTheStart) {
  startup_data::THeadless headless(Dir->Path);
  InitGame();
  const TMap& map = *GameMap;
  const TReach reach = WalkFromTheStart(map);

  // One point on the floor of every area, at its height.
  struct TArea {
    const char* Name;
    double X, Z, Y;
  };
  const TArea areas[] = {
      {"plaza", 0, 5, 0},           {"shrine dais", 0, 9.5, 0.3},     {"planting bed", -6, 10.5, 0.151},
      {"court", 5, -20, 1.8},       {"under the bridge", 0, -24, 1.8}, {"court brazier plinth", 3.5, -28.6, 2.1},
      {"wing yard", -14, -22, 1.8}, {"wing plinth", -14, -18, 2.4},   {"long stair landing", -20, -19, 4.8},
      {"rampart", -15, -33, 7.8},   {"bridge", 0, -25, 7.8},           {"balcony", 0, -14, 7.8},
      {"bastion top", 15, -24, 7.8}, {"bastion plinth", 16, -18, 8.4}, {"watch-house", 20, -9, 7.8},
      {"forge, west", -23, 5, 0.3}, {"forge, east", -13, 5, 0.3},     {"ember channel", -18, 0, 0.15},
      {"garden", 18, 3, -0.6},      {"knoll", 22, 10.5, 0.9},
  };
  for (const TArea& a : areas) {
    const int i = static_cast<int>((a.X - TWalkGrid::X0) / TWalkGrid::Cell);
    const int j = static_cast<int>((a.Z - TWalkGrid::Z0) / TWalkGrid::Cell);
    EXPECT_NEAR(FloorHeightAt(TWalkGrid::X(i), TWalkGrid::Z(j), a.Y + 0.05), a.Y, 1e-6) << a.Name << " has moved";
    EXPECT_TRUE(reach.Visited.count({i, j, std::lround(a.Y * 100)})) << "cannot reach the " << a.Name;
  }

  // Every floor piece that can be stood on somewhere (the highest floor at a
  // grid point, or one under another with head room) is reached, except the
  // bedrock that catches whoever falls through: the floor whose top is the
  // lowest.
  std::set<int32_t> standable;
  double lowest = 1e9;
  int32_t bedrock = -1;
  for (size_t k = 0; k < map.Objects.size(); ++k) {
    if (map.Objects[k]->PieceKind != 3) continue;
    double top = -1e9;
    for (const TGLVectord3& v : map.Objects[k]->Frames[0]) top = std::max(top, v.Y);
    if (top < lowest) lowest = top, bedrock = static_cast<int32_t>(k);
  }
  for (int i = 0; i < TWalkGrid::Nx; i += 2)
    for (int j = 0; j < TWalkGrid::Nz; j += 2) {
      double above = 1e9, probe = 90;
      for (;;) {
        const double y = FloorHeightAt(TWalkGrid::X(i), TWalkGrid::Z(j), probe);
        if (y < -100) break;
        if (above - y > 2) standable.insert(FloorHitIndex);
        above = y;
        probe = y - 0.05;
      }
    }
  standable.erase(bedrock);
  for (int32_t k : standable) EXPECT_TRUE(reach.Floors.count(k)) << "floor piece " << k << " cannot be reached";
  EXPECT_FALSE(reach.Floors.count(bedrock)) << "the bedrock can be walked onto from the start";
}

// The first minute: walking straight ahead from the start, up the grand
// stair and through the court, the player meets the first ghoul after the
// map title has gone and well within twenty seconds.
TEST_F(Pack, TheFirstGhoulIsMetSoonAfterTheTitle) {
  startup_data::THeadless headless(Dir->Path);
  // The game's own start: the application creates the form and its window,
  // whose create event loads everything; then one turn of its loop a frame.
  Application.CreateForm(Form1);
  std::unique_ptr<TForm1> owned(Form1);
  ASSERT_TRUE(static_cast<bool>(Application.OnIdle)) << "start-up did not reach the frame loop";
  // The mouse rests where the start-up put the cursor: the view stays north.
  LastMouseX = headless.Platform.Cursor.X;
  LastMouseY = headless.Platform.Cursor.Y;
  const uint32_t start = headless.Platform.Tick;
  const int32_t titleGone = TitleUntil;
  headless.Platform.Hold(87, true); // W
  int32_t noticed = -1, met = -1;
  for (int frame = 0; frame < 30000 / 16 && met < 0; ++frame) {
    headless.Platform.AdvanceMs(16);
    Application.ProcessOnce(false);
    const int32_t now = static_cast<int32_t>(headless.Platform.Tick - start);
    for (const auto& m : GameMap->Monsters) {
      if (m->Kind != 2) continue;
      if (m->State != 0 && noticed < 0) noticed = now;
      if (m->State == 2 && met < 0) met = now;
    }
  }
  Application.MainForm = nullptr;
  ASSERT_GE(noticed, 0) << "no ghoul noticed the player, who got to " << PlayerX << " " << PlayerY << " " << PlayerZ;
  EXPECT_GT(static_cast<int32_t>(start) + noticed, titleGone) << "a ghoul comes while the title is up";
  ASSERT_GE(met, 0) << "no ghoul reached the player in 30 s";
  EXPECT_LE(met, 20000);
  EXPECT_LT(PlayerZ, -12) << "the player did not get up the stair";
  std::printf("first ghoul: noticed after %.1f s, met after %.1f s of walking\n", noticed / 1000.0, met / 1000.0);
}

// The baked light falls off in small steps: walking through a pool of light,
// the floor under the player (whose colour the weapon takes) never changes
// brightness by more than a few per cent at once.
TEST_F(Pack, LightFallsOffInSmallSteps) {
  startup_data::THeadless headless(Dir->Path);
  InitGame();
  struct TWalkLine {
    const char* Name;
    double X0, Z0, X1, Z1, Y;
  };
  const TWalkLine lines[] = {
      {"plaza, under the front braziers", -9.99, -4.5, 9.99, -4.5, 0},
      {"court, to the far braziers", -3.5, -12.01, -3.5, -29.99, 1.8},
      {"wing yard, past the plinth", -15, -6.01, -15, -29.99, 1.8},
      {"forge, along the ember channel", -20.5, -5.99, -20.5, 11.99, 0.3},
  };
  for (const TWalkLine& l : lines) {
    double last = -1, largest = 0, where = 0;
    int changes = 0;
    for (int k = 0; k <= 2000; ++k) {
      const double t = k / 2000.0;
      ASSERT_NEAR(FloorHeightAt(l.X0 + (l.X1 - l.X0) * t, l.Z0 + (l.Z1 - l.Z0) * t, l.Y + 0.2), l.Y, 1e-9) << l.Name;
      const TGLVectord3& c = GameMap->Objects[static_cast<size_t>(FloorHitIndex)]->Color;
      const double b = (c.X + c.Y + c.Z) / 3;
      if (last >= 0 && b != last) {
        ++changes;
        if (std::fabs(b - last) > largest) largest = std::fabs(b - last), where = t;
      }
      last = b;
    }
    EXPECT_GE(changes, 8) << l.Name << ": no pool of light";
    EXPECT_LE(largest, 0.1) << l.Name << ", at " << l.X0 + (l.X1 - l.X0) * where << " " << l.Z0 + (l.Z1 - l.Z0) * where;
  }
}

// Two faces in one plane, drawn differently, flicker between each other as
// the view moves: the level has none.
TEST(Level, NoFacesFightInTheDepthBuffer) {
  const std::string path = VRESK_SOURCE_DIR "/content/maps/E1M1.vmap";
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  const std::string text(bytes.begin(), bytes.end());
  const TMap map = CompileMapText(text, path);
  std::vector<TCoplanarOverlap> found = FindCoplanarOverlaps(map);
  AttachSourceLines(found, map, text);
  for (const TCoplanarOverlap& o : found) ADD_FAILURE() << DescribeOverlap(o, "E1M1.vmap");
}

TEST(Models, MonstersFitTheirImpostorAndStandOnTheOrigin) {
  for (int kind = 0; kind < 3; ++kind) {
    const TObjekt m = MakeMonster(kind).Model;
    ASSERT_EQ(m.FrameCount(), MonsterFrameCounts[kind]);
    double low = 1e9;
    for (const TGLVectord3& v : m.Frames[0]) low = std::min(low, v.Y);
    EXPECT_NEAR(low, 0, 1e-9) << "kind " << kind << " does not stand on its origin";
    for (int f = 0; f < m.FrameCount(); ++f)
      for (const TGLVectord3& v : m.Frames[f]) {
        // The impostor camera sees -0.88..0.88 across and -0.38..1.38 up,
        // from whatever side the player stands.
        ASSERT_LT(std::hypot(v.X, v.Z), 1.0) << "kind " << kind << " frame " << f;
        ASSERT_TRUE(v.Y > -0.38 && v.Y < 1.38) << "kind " << kind << " frame " << f << " y " << v.Y;
      }
  }
  // The hunter's collapse ends lying on the ground.
  const TObjekt ghoul = MakeMonster(2).Model;
  double high = 0;
  for (const TGLVectord3& v : ghoul.Frames[97]) high = std::max(high, v.Y);
  EXPECT_LT(high, 0.75);
}

TEST(Models, GunStandsInTheLowerHalfOfItsView) {
  const TObjekt gun = MakeGun().Model;
  ASSERT_EQ(gun.FrameCount(), GunFrameCount);
  // Weapon camera: 50 degrees, translate (0, 0.05, 0), turned -90 about +Y,
  // so the model's -X runs into the screen and +Z to the left.
  const double t = std::tan(25 * std::numbers::pi / 180);
  // Idle frames and the recoil after the flash (frames 60 to 62 flash over
  // the aiming point, as a muzzle flash should).
  for (int f : {0, 30, 59, 63, 69}) {
    bool seen = false;
    double highest = -1e9;
    for (const TGLVectord3& v : gun.Frames[f]) {
      double depth = -v.X, sx = -v.Z / (depth * t), sy = (v.Y + 0.05) / (depth * t);
      if (depth <= 0.1) continue;
      highest = std::max(highest, sy);
      seen = seen || (std::fabs(sx) < 1 && std::fabs(sy) < 1);
    }
    EXPECT_TRUE(seen) << "frame " << f;
    EXPECT_LT(highest, 0) << "frame " << f << " reaches into the upper half";
  }
}

TEST(Models, PlantsSwayInSeamlessLoops) {
  for (int kind = 0; kind < 2; ++kind) {
    const TObjekt p = MakePlant(kind).Model;
    ASSERT_EQ(p.FrameCount(), PlantFrameCounts[kind]);
    auto step = [&](int a, int b) {
      double d = 0;
      for (size_t v = 0; v < p.Frames[a].size(); ++v) {
        const TGLVectord3 &x = p.Frames[a][v], &y = p.Frames[b][v];
        d = std::max(d, std::sqrt((x.X - y.X) * (x.X - y.X) + (x.Y - y.Y) * (x.Y - y.Y) + (x.Z - y.Z) * (x.Z - y.Z)));
      }
      return d;
    };
    double usual = 0;
    for (int f = 0; f + 1 < p.FrameCount(); ++f) usual = std::max(usual, step(f, f + 1));
    EXPECT_GT(usual, 0) << "kind " << kind << " does not move";
    EXPECT_LE(step(p.FrameCount() - 1, 0), usual * 1.01) << "kind " << kind << " jumps at the loop";
  }
}

TEST(Pictures, FontCellsHoldWhiteGlyphsTheRightWayUp) {
  const TCanvas font = MakeFont();
  ASSERT_EQ(font.Width(), 2000);
  auto coverage = [&](int cell, int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = cell * 19; x < cell * 19 + 19; ++x) sum += font.Get(x, y).A;
    return sum;
  };
  const int h = font.Height();
  for (int cell : {0, 25, 26, 51, 52, 61, 62, 63, 64, 66, 67, 68, 69, 70, 71, 72})
    EXPECT_GT(coverage(cell, 0, h), 5) << "cell " << cell << " is empty";
  for (int cell : {65, 73, 79, 80, 90}) EXPECT_EQ(coverage(cell, 0, h), 0) << "cell " << cell;
  // '_' (68) sits at the bottom and the top of '1' (53) near the top: the
  // picture is stored top row first, and the game's t = 0 is its bottom.
  EXPECT_EQ(coverage(68, 0, h / 2), 0);
  EXPECT_GT(coverage(53, 0, h / 3), 1);
  for (int x = 0; x < 2000; x += 7)
    for (int y = 0; y < h; ++y) {
      TRgba p = font.Get(x, y);
      ASSERT_TRUE(p.R == 1 && p.G == 1 && p.B == 1) << "glyphs are white, shaped by alpha";
    }
}

TEST(Pictures, SkyFacesMeetAtTheirEdges) {
  TCanvas faces[6] = {MakeSkyFace(1), MakeSkyFace(2), MakeSkyFace(3), MakeSkyFace(4), MakeSkyFace(5), MakeSkyFace(6)};
  const int n = faces[0].Width();
  auto diff = [&](int a, bool aRight, int b, bool bRight) {
    double d = 0;
    for (int y = 0; y < n; ++y) {
      TRgba p = faces[a].Get(aRight ? n - 1 : 0, y), q = faces[b].Get(bRight ? n - 1 : 0, y);
      d += std::fabs(p.R - q.R) + std::fabs(p.G - q.G);
    }
    return d / n;
  };
  // Around the horizon: +Z's left edge meets +X's right edge, and so on.
  EXPECT_LT(diff(0, false, 1, true), 0.02);
  EXPECT_LT(diff(1, false, 2, true), 0.02);
  EXPECT_LT(diff(2, false, 3, true), 0.02);
  EXPECT_LT(diff(3, false, 0, true), 0.02);
  EXPECT_GT(diff(0, true, 1, false), 0.02) << "the test cannot tell a seam from none";
}

TEST(Pictures, WorldTexturesTile) {
  for (int i = 0; i < WorldTextureCount; ++i) {
    const TCanvas t = MakeWorldTexture(i);
    const int n = t.Width();
    auto columns = [&](int a, int b) {
      double d = 0;
      for (int y = 0; y < n; ++y) {
        TRgba p = t.Get(a, y), q = t.Get(b, y);
        d += std::fabs(p.R - q.R) + std::fabs(p.G - q.G) + std::fabs(p.B - q.B);
      }
      return d / n;
    };
    auto rows = [&](int a, int b) {
      double d = 0;
      for (int x = 0; x < n; ++x) {
        TRgba p = t.Get(x, a), q = t.Get(x, b);
        d += std::fabs(p.R - q.R) + std::fabs(p.G - q.G) + std::fabs(p.B - q.B);
      }
      return d / n;
    };
    double inside = 0;
    for (int k = 1; k < n - 1; k += 17) inside = std::max({inside, columns(k, k + 1), rows(k, k + 1)});
    EXPECT_LE(columns(n - 1, 0), inside * 1.5) << "t" << i << " has a seam left and right";
    EXPECT_LE(rows(n - 1, 0), inside * 1.5) << "t" << i << " has a seam top and bottom";
  }
}

TEST(Pictures, DamagePictureIsRedAndThickerAtTheEdges) {
  const TCanvas d = MakeDamagePicture();
  const int n = d.Width();
  TRgba centre = d.Get(n / 2, n / 2), edge = d.Get(2, n / 2), corner = d.Get(1, 1);
  EXPECT_LT(centre.A, 0.2);
  EXPECT_GT(edge.A, centre.A + 0.4);
  EXPECT_GT(corner.A, 0.8);
  EXPECT_GT(corner.R, 3 * std::max(corner.G, corner.B));
}
