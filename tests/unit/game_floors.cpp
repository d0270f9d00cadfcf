// Nobody ends up under the level: random walks over the default level, at
// the frame lengths of ordinary and slow machines, check after every frame
// that the player and every monster stand on or above a floor of the place
// they are in and are not inside a solid block. The level is the one the
// build compiles into the content pack, so the walks follow its changes.
//
// VRESK_FLOORS_RUNS sets how many walks each frame length takes (default 8,
// the CI size); a larger value is the long form for local runs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/Controls.h"
#include "game/FloorQuery.h"
#include "game/Geometry.h"
#include "game/Jumping.h"
#include "game/Monsters.h"
#include "game/Physics.h"
#include "game/SpatialIndex.h"
#include "game_fixtures.h"

namespace {

const int FrameLengthsMs[] = {16, 25, 33, 40, 60};

// What the level's own geometry says about a point, independently of the
// game's queries: the floors under it and the solid blocks around it.
class TLevelOracle {
public:
  void Build(const TMap& map) {
    Floors.clear();
    Solids.clear();
    std::vector<double> pieceTop(map.Objects.size(), -1e300);
    std::vector<TBox> pieceBox(map.Objects.size());
    for (size_t i = 0; i < map.Objects.size(); ++i) {
      const auto& piece = map.Objects[i];
      if (!piece || (piece->PieceKind != FloorPiece && piece->PieceKind != WallPiece)) continue;
      TBox box{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
      for (const TFace& face : piece->Faces) {
        TGLVectord3 v[3];
        if (!GetFaceCorners(*piece, face, v[0], v[1], v[2])) continue;
        for (const auto& c : v) box.Grow(c);
        if (piece->PieceKind == FloorPiece) AddFloorFace(v, static_cast<int>(i));
      }
      pieceBox[i] = box;
      if (piece->PieceKind == FloorPiece) pieceTop[i] = box.Y1;
      // A wall piece with thickness in every direction is a solid block (a
      // box, the sides of a block); flat wall pieces are screens.
      if (piece->PieceKind == WallPiece && box.X1 - box.X0 > 0.01 && box.Y1 - box.Y0 > 0.01 &&
          box.Z1 - box.Z0 > 0.01)
        Solids.push_back(box);
    }
    // A floor below every other and under all of them catches whoever falls
    // out of the level; it is no floor of any place.
    CatchAll = -1;
    const auto lowest = std::min_element(pieceTop.begin(), pieceTop.end(), [](double a, double b) {
      return a > -1e299 && (b < -1e299 || a < b);
    });
    if (lowest != pieceTop.end() && *lowest > -1e299) {
      const int candidate = static_cast<int>(lowest - pieceTop.begin());
      bool coversAll = true;
      for (const TFloor& f : Floors)
        if (f.Piece != candidate)
          coversAll = coversAll && f.X0 >= pieceBox[candidate].X0 && f.X1 <= pieceBox[candidate].X1 &&
                      f.Z0 >= pieceBox[candidate].Z0 && f.Z1 <= pieceBox[candidate].Z1;
      if (coversAll) {
        CatchAll = candidate;
        CatchAllTop = pieceTop[candidate];
      }
    }
    BuildGrid();
  }

  // The lowest floor of the place under (X, Z), false when there is none.
  bool LowestFloor(double X, double Z, double& Y) const {
    bool found = false;
    ForFloorsUnder(X, Z, [&](const TFloor&, double h) {
      if (!found || h < Y) Y = h;
      found = true;
    });
    return found;
  }

  // Whether a floor of a place lies above (X, Y, Z) by less than Height.
  bool FloorAbove(double X, double Y, double Z, double Height) const {
    bool found = false;
    ForFloorsUnder(X, Z, [&](const TFloor&, double h) { found = found || (h > Y + 1e-6 && h < Y + Height); });
    return found;
  }

  // Whether a point lies inside a solid block (by more than a hair).
  bool InsideSolid(double X, double Y, double Z) const {
    constexpr double Hair = 1e-6;
    for (const TBox& b : Solids)
      if (X > b.X0 + Hair && X < b.X1 - Hair && Y > b.Y0 + Hair && Y < b.Y1 - Hair && Z > b.Z0 + Hair &&
          Z < b.Z1 - Hair)
        return true;
    return false;
  }

  // Empty when an actor with feet at (X, Y, Z) and wall probes at the given
  // heights above them stands where it may; otherwise what is wrong.
  std::string Fault(double X, double Y, double Z, std::initializer_list<double> probes) const {
    std::ostringstream out;
    out.precision(17);
    double lowest = 0;
    if (!LowestFloor(X, Z, lowest)) {
      out << "over no floor of the level at (" << X << ", " << Y << ", " << Z << ")";
      return out.str();
    }
    if (Y < lowest - 1e-6) {
      out << "below the lowest floor of the place (" << lowest << ") at (" << X << ", " << Y << ", " << Z
          << ")";
      return out.str();
    }
    for (double p : probes)
      if (InsideSolid(X, Y + p, Z)) {
        out << "inside a solid block at (" << X << ", " << Y << ", " << Z << "), " << p << " above the feet";
        return out.str();
      }
    return "";
  }

  // A random point of a random floor of a place, by area, for a start.
  bool RandomFloorPoint(std::mt19937& rng, double& X, double& Y, double& Z) const {
    if (Areas.empty()) return false;
    std::uniform_real_distribution<double> pick(0, Areas.back());
    const size_t k = static_cast<size_t>(std::upper_bound(Areas.begin(), Areas.end(), pick(rng)) - Areas.begin());
    const TFloor& f = Floors[std::min(k, Floors.size() - 1)];
    std::uniform_real_distribution<double> unit(0, 1);
    double a = unit(rng), b = unit(rng);
    if (a + b > 1) {
      a = 1 - a;
      b = 1 - b;
    }
    X = f.V[0].X + a * (f.V[1].X - f.V[0].X) + b * (f.V[2].X - f.V[0].X);
    Z = f.V[0].Z + a * (f.V[1].Z - f.V[0].Z) + b * (f.V[2].Z - f.V[0].Z);
    Y = f.V[0].Y + a * (f.V[1].Y - f.V[0].Y) + b * (f.V[2].Y - f.V[0].Y);
    return true;
  }

  // Corners of the solid blocks at about the height Y (a block that reaches
  // from below Y + 0.2 to above it), for walks aimed at them.
  std::vector<std::pair<double, double>> CornersNear(double X, double Y, double Z, double Radius) const {
    std::vector<std::pair<double, double>> out;
    for (const TBox& b : Solids) {
      if (!(b.Y0 <= Y + 0.2 && b.Y1 > Y + 0.2)) continue;
      for (double cx : {b.X0, b.X1})
        for (double cz : {b.Z0, b.Z1})
          if (std::hypot(cx - X, cz - Z) < Radius) out.push_back({cx, cz});
    }
    return out;
  }

  size_t SolidCount() const { return Solids.size(); }
  bool HasCatchAll() const { return CatchAll >= 0; }

private:
  struct TBox {
    double X0, X1, Y0, Y1, Z0, Z1;
    void Grow(const TGLVectord3& v) {
      X0 = std::min(X0, v.X);
      X1 = std::max(X1, v.X);
      Y0 = std::min(Y0, v.Y);
      Y1 = std::max(Y1, v.Y);
      Z0 = std::min(Z0, v.Z);
      Z1 = std::max(Z1, v.Z);
    }
  };
  struct TFloor {
    TGLVectord3 V[3];
    double X0, X1, Z0, Z1, MinY;
    double Det; // of the X-Z projection
    int Piece;
  };

  void AddFloorFace(const TGLVectord3* v, int piece) {
    TFloor f{{v[0], v[1], v[2]}, 0, 0, 0, 0, 0, 0, piece};
    f.Det = (v[1].X - v[0].X) * (v[2].Z - v[0].Z) - (v[2].X - v[0].X) * (v[1].Z - v[0].Z);
    if (std::fabs(f.Det) < 1e-9) return; // a riser: stood on by nobody
    f.X0 = std::min({v[0].X, v[1].X, v[2].X});
    f.X1 = std::max({v[0].X, v[1].X, v[2].X});
    f.Z0 = std::min({v[0].Z, v[1].Z, v[2].Z});
    f.Z1 = std::max({v[0].Z, v[1].Z, v[2].Z});
    f.MinY = std::min({v[0].Y, v[1].Y, v[2].Y});
    Floors.push_back(f);
  }

  // Calls Visit(floor, height) for every floor of a place under (X, Z).
  template <class TVisit>
  void ForFloorsUnder(double X, double Z, TVisit&& Visit) const {
    const int cx = static_cast<int>(std::floor((X - GridX) / CellSize));
    const int cz = static_cast<int>(std::floor((Z - GridZ) / CellSize));
    if (cx < 0 || cz < 0 || cx >= CellsX || cz >= CellsZ) return;
    constexpr double Tol = 1e-9;
    for (uint32_t id : Cells[static_cast<size_t>(cz) * CellsX + cx]) {
      const TFloor& f = Floors[id];
      if (X < f.X0 - Tol || X > f.X1 + Tol || Z < f.Z0 - Tol || Z > f.Z1 + Tol) continue;
      const double u = ((X - f.V[0].X) * (f.V[2].Z - f.V[0].Z) - (f.V[2].X - f.V[0].X) * (Z - f.V[0].Z)) / f.Det;
      const double v = ((f.V[1].X - f.V[0].X) * (Z - f.V[0].Z) - (X - f.V[0].X) * (f.V[1].Z - f.V[0].Z)) / f.Det;
      if (u < -Tol || v < -Tol || u + v > 1 + Tol) continue;
      Visit(f, f.V[0].Y + u * (f.V[1].Y - f.V[0].Y) + v * (f.V[2].Y - f.V[0].Y));
    }
  }

  void BuildGrid() {
    Areas.clear();
    std::vector<TFloor> kept;
    // Faces of pieces below the catch-all (the undersides of the lowest
    // steps and slopes) are out of the level too.
    const double bottom = CatchAll >= 0 ? CatchAllTop : -1e300;
    for (const TFloor& f : Floors)
      if (f.Piece != CatchAll && f.MinY > bottom) kept.push_back(f);
    Floors = std::move(kept);
    double x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300, total = 0;
    for (const TFloor& f : Floors) {
      x0 = std::min(x0, f.X0);
      x1 = std::max(x1, f.X1);
      z0 = std::min(z0, f.Z0);
      z1 = std::max(z1, f.Z1);
      total += std::fabs(f.Det) / 2;
      Areas.push_back(total);
    }
    GridX = x0 - 1;
    GridZ = z0 - 1;
    CellsX = static_cast<int>((x1 - x0) / CellSize) + 3;
    CellsZ = static_cast<int>((z1 - z0) / CellSize) + 3;
    Cells.assign(static_cast<size_t>(CellsX) * CellsZ, {});
    for (uint32_t id = 0; id < Floors.size(); ++id) {
      const TFloor& f = Floors[id];
      for (int z = static_cast<int>(std::floor((f.Z0 - GridZ) / CellSize - 1e-6));
           z <= static_cast<int>(std::floor((f.Z1 - GridZ) / CellSize + 1e-6)); ++z)
        for (int x = static_cast<int>(std::floor((f.X0 - GridX) / CellSize - 1e-6));
             x <= static_cast<int>(std::floor((f.X1 - GridX) / CellSize + 1e-6)); ++x)
          Cells[static_cast<size_t>(z) * CellsX + x].push_back(id);
    }
  }

  static constexpr double CellSize = 1;
  std::vector<TFloor> Floors;
  std::vector<double> Areas;
  std::vector<TBox> Solids;
  int CatchAll = -1;
  double CatchAllTop = 0;
  double GridX = 0, GridZ = 0;
  int CellsX = 0, CellsZ = 0;
  std::vector<std::vector<uint32_t>> Cells;
};

class UnderTheLevel : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    if (!std::ifstream(MapPath)) GTEST_SKIP() << "the content pack is not built";
    Load();
    Oracle.Build(*GameMap);
    ASSERT_GT(Oracle.SolidCount(), 0u);
  }

  // The level as a map start leaves it: its monsters where they stand.
  void Load() {
    GameMap = std::make_unique<TMap>();
    GameMap->LoadFromFile(MapPath);
    BuildSpatialIndex();
  }

  void StartPlayer(double x, double y, double z, double yaw) {
    ResetGameState();
    Platform = &UseScriptedPlatform();
    Load();
    PlayerX = x;
    PlayerY = y;
    PlayerZ = z;
    CameraYaw = yaw;
    PlayerHealth = 100;
  }

  // One frame as the frame loop runs it, after Ms milliseconds; a jump key
  // pressed before it is delivered as the form's key-down.
  void Frame(int ms, bool jump = false) {
    Platform->AdvanceMs(static_cast<uint32_t>(ms));
    if (jump) {
      Platform->Hold(VK_SPACE, true);
      CheckJumpKey();
    }
    TickNow = static_cast<int32_t>(GetTickCount());
    TimeFactor = ms / TimeFactorMs;
    PlayerControls();
    UpdateMonsters();
    UpdatePhysics();
    if (jump) Platform->Hold(VK_SPACE, false);
  }

  // Empty when the player and every monster stand where they may.
  std::string Fault() const {
    std::string f = Oracle.Fault(PlayerX, PlayerY, PlayerZ, {0.2, 1.0});
    if (!f.empty()) return "the player is " + f;
    for (size_t i = 0; i < GameMap->Monsters.size(); ++i) {
      const TMultiOb& m = *GameMap->Monsters[i];
      f = Oracle.Fault(m.Position.X, m.Position.Y, m.Position.Z, {0.2});
      if (!f.empty()) return "monster " + std::to_string(i) + " is " + f;
    }
    return "";
  }

  void Keys(bool w, bool a, bool s, bool d, bool shift) {
    Platform->Hold(VK_W, w);
    Platform->Hold(VK_A, a);
    Platform->Hold(VK_S, s);
    Platform->Hold(VK_D, d);
    Platform->Hold(VK_SHIFT, shift);
  }

  // A random walk of Segments segments at Ms frames from a random floor of
  // the level; false (with a failure recorded) at its first fault.
  bool RandomWalk(unsigned seed, int ms, int segments);

  // The player after a frame, for the trail a failure shows.
  static std::string Where() {
    std::ostringstream out;
    out.precision(17);
    out << "(" << PlayerX << ", " << PlayerY << ", " << PlayerZ << ") yaw " << CameraYaw
        << (IsJumping ? " in the air" : "");
    return out.str();
  }

  const std::string MapPath = VRESK_BIN_DIR "/data/Maps/E1M1";
  TLevelOracle Oracle;
  std::vector<std::string> Trail;
};

bool UnderTheLevel::RandomWalk(unsigned seed, int ms, int segments) {
  std::mt19937 rng(seed * 7919u + static_cast<unsigned>(ms));
  std::uniform_real_distribution<double> unit(0, 1);
  double x = 0, y = 0, z = 0;
  // Half the walks begin at the start, the others anywhere on the level.
  if (seed % 2 == 1) {
    for (int tries = 0; tries < 1000; ++tries) {
      if (!Oracle.RandomFloorPoint(rng, x, y, z)) break;
      // Not on a floor that another one covers near by (the ground under a
      // slope or a stair, where nobody can stand).
      if (Oracle.Fault(x, y, z, {0.2, 1.0}).empty() && !Oracle.FloorAbove(x, y, z, 3)) break;
    }
  }
  StartPlayer(x, y, z, unit(rng) * 360);
  SeedRandom(seed);
  Trail.clear();
  const std::string run = "walk " + std::to_string(seed) + " at " + std::to_string(ms) + " ms frames";
  const std::string atStart = Fault();
  if (!atStart.empty()) {
    ADD_FAILURE() << run << ": at the start " << atStart;
    return false;
  }
  for (int s = 0; s < segments; ++s) {
    const int kind = static_cast<int>(unit(rng) * 8);
    const bool shift = unit(rng) < 0.5;
    double turn = 0; // degrees per frame
    bool jumpEvery = false;
    switch (kind) {
    case 0: Keys(true, false, false, false, shift); break;                          // walk or run
    case 1: Keys(unit(rng) < 0.5, unit(rng) < 0.5, false, unit(rng) < 0.5, shift); break; // strafe
    case 2: Keys(false, false, true, false, shift); break;                          // back
    case 3:                                                                          // turn
      Keys(true, false, false, false, shift);
      turn = (unit(rng) - 0.5) * 20;
      break;
    case 4: // jump while walking, again on landing
      Keys(true, unit(rng) < 0.3, false, false, shift);
      jumpEvery = true;
      break;
    case 5: // stand, and let the monsters come
      Keys(false, false, false, false, false);
      break;
    default: { // hug a wall: at a corner near by, within 0.05 of its vertex
      const auto corners = Oracle.CornersNear(PlayerX, PlayerY, PlayerZ, 6);
      if (!corners.empty()) {
        const auto& c = corners[static_cast<size_t>(unit(rng) * corners.size()) % corners.size()];
        const double tx = c.first + (unit(rng) - 0.5) * 0.1, tz = c.second + (unit(rng) - 0.5) * 0.1;
        // W walks along (-sin, -cos) of the yaw.
        CameraYaw = VectorAngle(PlayerX - tx, PlayerZ - tz);
      }
      Keys(true, false, false, false, shift);
      jumpEvery = unit(rng) < 0.3;
    }
    }
    if (kind < 5 && kind != 3) CameraYaw = unit(rng) * 360;
    const int frames = 1 + static_cast<int>(unit(rng) * 1500 / ms);
    for (int i = 0; i < frames; ++i) {
      CameraYaw += turn;
      Frame(ms, jumpEvery && !IsJumping);
      Trail.push_back(Where());
      if (Trail.size() > 6) Trail.erase(Trail.begin());
      const std::string fault = Fault();
      if (!fault.empty()) {
        std::string trail;
        for (const std::string& t : Trail) trail += "\n  " + t;
        ADD_FAILURE() << run << ", segment " << s << " (kind " << kind << "), frame " << i << ": " << fault
                      << "; the last frames:" << trail;
        return false;
      }
    }
  }
  Keys(false, false, false, false, false);
  return true;
}

TEST_F(UnderTheLevel, TheLevelHasACatchAllFloorAndSolidBlocks) {
  // What the checks below rest on: the bedrock is told apart from the floors
  // of the places, and the start is on a floor.
  EXPECT_TRUE(Oracle.HasCatchAll());
  EXPECT_EQ(Oracle.Fault(0, 0, 0, {0.2, 1.0}), "");
  EXPECT_NE(Oracle.Fault(0, -0.65, -13, {0.2, 1.0}), "");
  EXPECT_NE(Oracle.Fault(-5, 0, -13, {0.2, 1.0}), "");
}

// Walking diagonally at the grand stair's front corner, just past it.
TEST_F(UnderTheLevel, TheGrandStairsCornersHold) {
  for (int ms : FrameLengthsMs)
    for (double dx = -0.2; dx <= 0.2001; dx += 0.01)
      for (bool west : {true, false}) {
        // From the plaza straight at the corner (-3, -6) or (3, -6).
        StartPlayer(west ? 3 + dx : -3 + dx, 0, 0, west ? 45 : 315);
        Keys(true, false, false, false, false);
        for (int i = 0; i < 4000 / ms; ++i) {
          Frame(ms);
          const std::string fault = Fault();
          ASSERT_EQ(fault, "") << ms << " ms frames, start X " << PlayerX << ", frame " << i;
        }
      }
}

// The jump through the forge's doorway, its sill 0.3 high, from every
// take-off point of the run-up.
TEST_F(UnderTheLevel, TheForgeDoorwayJumpLandsOnAFloor) {
  for (int ms : FrameLengthsMs)
    for (int takeOff = 0; takeOff < 77; ++takeOff) {
      StartPlayer(-7.4, 0, 0, 90);
      Keys(true, false, false, false, false);
      for (int i = 0; i < takeOff + 125; ++i) {
        Frame(ms, i == takeOff);
        const std::string fault = Fault();
        ASSERT_EQ(fault, "") << ms << " ms frames, take-off at frame " << takeOff << ", frame " << i;
      }
    }
}

TEST_F(UnderTheLevel, RandomWalksStayOnTheFloors) {
  int runs = 8;
  if (const char* n = std::getenv("VRESK_FLOORS_RUNS")) runs = std::max(1, std::atoi(n));
  for (int ms : FrameLengthsMs)
    for (int seed = 1; seed <= runs; ++seed) RandomWalk(static_cast<unsigned>(seed), ms, 60);
}

} // namespace
