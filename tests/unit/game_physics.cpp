// Wall collision of the player and the monsters, and the physics step order.
#include <algorithm>
#include <cmath>

#include "game/Physics.h"
#include "state/GameState.h"
#include "game_fixtures.h"

namespace {
class PhysicsTest : public GameTest {};

// The player at the end of a step from (fromX, fromZ) to (toX, toZ), still
// moving, as the walk leaves it before the physics step.
void EndOfStep(double fromX, double fromZ, double toX, double toZ) {
  PlayerX = toX;
  PlayerZ = toZ;
  PlayerWalkX = toX - fromX;
  PlayerWalkZ = toZ - fromZ;
  IsMoving = true;
}

TEST_F(PhysicsTest, PlayerIsHeldAtTheReachFromWallFaces) {
  // The wall at Z = 0.2 with the player at Z = 0 gives the hit distance 0.2
  // exactly, with no rounding on either side of the bound.
  struct {
    const char* What;
    double WallZ, WallBottom, WallTop;
    int32_t PieceKind;
    double FeetY, StartZ, EndZ;
    bool Pushed;
  } cases[] = {
      {"0.1 in front", 1, 0, 2, WallPiece, 0, 0.9, 0.8, true},
      {"0.1 behind: both sides block", 1, 0, 2, WallPiece, 0, 1.1, 1.2, true},
      {"exactly at the reach: no push, still flagged", 0.2, 0, 2, WallPiece, 0, 0, 0, true},
      {"exactly at the reach from behind", -0.2, 0, 2, WallPiece, 0, 0, 0, true},
      {"just beyond the reach", 1, 0, 2, WallPiece, 0, 0.79, 0.79, false},
      {"origin on the plane", 1, 0, 2, WallPiece, 0, 1, 1, false},
      {"hanging to 0.5 above the feet: the head ray", 1, 0.5, 3, WallPiece, 0, 0.9, 0.8, true},
      {"hanging to 1.2 above the feet", 1, 1.2, 3, WallPiece, 0, 0.9, 0.9, false},
      {"lower than the knee", 1, 0, 0.1, WallPiece, 0, 0.9, 0.9, false},
      {"knee high only", 1, 0.1, 0.3, WallPiece, 0, 0.9, 0.8, true},
      {"heights count from the feet", 1, 3, 5, WallPiece, 3, 0.9, 0.8, true},
      {"below the feet", 1, 0, 2, WallPiece, 2.5, 0.9, 0.9, false},
      {"a floor piece never pushes", 1, 0, 2, FloorPiece, 0, 0.9, 0.9, false},
  };
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    AddWallZ(c.WallZ, -1, 1, c.WallBottom, c.WallTop, c.PieceKind);
    PlayerX = 0.3;
    PlayerY = c.FeetY;
    PlayerZ = c.StartZ;
    IsMoving = true;
    PushPlayerFromWalls();
    if (c.EndZ == c.StartZ) {
      EXPECT_EQ(PlayerZ, c.EndZ) << c.What;
    } else {
      EXPECT_NEAR(PlayerZ, c.EndZ, 1e-12) << c.What;
    }
    EXPECT_EQ(PlayerX, 0.3) << c.What;
    EXPECT_EQ(IsMoving, !c.Pushed) << c.What;
    EXPECT_EQ(PlayerY, c.FeetY) << c.What;
  }
}

TEST_F(PhysicsTest, FacesWithoutAHorizontalNormalNeverPush) {
  AddFloor(0.2, -1, -1, 1, 1, WallPiece); // a box top at knee height
  AddFloor(1.0, -1, -1, 1, 1, WallPiece); // and at head height
  AddQuad(WallPiece, {0, 0, 0.9}, {0, 1, 0.9}, {0, 2, 0.9}, {0, 3, 0.9}); // degenerate
  PlayerZ = 0.05;
  IsMoving = true;
  PushPlayerFromWalls();
  EXPECT_EQ(PlayerX, 0);
  EXPECT_EQ(PlayerZ, 0.05);
  EXPECT_TRUE(IsMoving);
}

TEST_F(PhysicsTest, PushesAddUpFromWhereTheStepBegan) {
  // An inside corner: out of both faces in the same frame.
  AddWallZ(1, -1, 1, 0, 2);
  AddWallX(1, -1, 1, 0, 2);
  PlayerX = PlayerZ = 0.9;
  PushPlayerFromWalls();
  EXPECT_NEAR(PlayerX, 0.8, 1e-12);
  EXPECT_NEAR(PlayerZ, 0.8, 1e-12);

  // Two faces in one plane are both probed from the starting point.
  GameMap = std::make_unique<TMap>();
  AddWallZ(1, -1, 1, 0, 2);
  AddWallZ(1, -1, 1, 0, 2);
  PlayerX = 0.3;
  PlayerZ = 0.9;
  PushPlayerFromWalls();
  EXPECT_NEAR(PlayerZ, 0.7, 1e-12);
}

TEST_F(PhysicsTest, PushedMonsterTurnsAwayOncePerPush) {
  struct {
    const char* What;
    bool Corner;
    double WallBottom;
    double MinTurn, MaxTurn;
  } cases[] = {
      {"one face", false, 0, 150, 209},
      {"an inside corner: two turns", true, 0, 300, 418},
      {"hanging to 0.5: the one probe passes under", false, 0.5, 0, 0},
  };
  for (const auto& c : cases) {
    double lowest = 1e9, highest = -1e9;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
      SeedRandom(seed);
      GameMap = std::make_unique<TMap>();
      AddWallZ(1, -1, 1, c.WallBottom, 2);
      if (c.Corner) AddWallX(1, -1, 1, c.WallBottom, 2);
      AddFloor(0, -5, -5, 5, 5);
      TMultiOb& m = AddMonster(seed % 3, {c.Corner ? 0.9 : 0.3, 0, 0.9}, seed % 4);
      m.Rotation.Y = 10;
      UpdateMonsterPhysics();
      lowest = std::min(lowest, m.Rotation.Y - 10);
      highest = std::max(highest, m.Rotation.Y - 10);
      EXPECT_NEAR(m.Position.Z, c.MaxTurn > 0 ? 0.8 : 0.9, 1e-12) << c.What;
    }
    // Two draws reach their extremes together too rarely to wait for.
    if (c.Corner) {
      EXPECT_GE(lowest, c.MinTurn);
      EXPECT_LE(highest, c.MaxTurn);
      EXPECT_GT(highest - lowest, 80);
    } else {
      EXPECT_EQ(lowest, c.MinTurn) << c.What;
      EXPECT_EQ(highest, c.MaxTurn) << c.What;
    }
  }
}

TEST_F(PhysicsTest, AStepIsHeldOnTheSideOfTheFacesItWouldPassThrough) {
  // A block over [-1, 1] x [-1, 1] and a sill 0.3 high over [-4, -2] x [-1, 1].
  struct {
    const char* What;
    double FromX, FromZ, ToX, ToZ, FeetY;
    bool Held;
  } cases[] = {
      // Beside the corner neither face's probe reaches; at the end of the
      // step both push it deeper in.
      {"diagonally past the convex corner", 1.05, 1.05, 0.95, 0.95, 0, true},
      {"past the corner on its very vertex", 1.2, 1.0, 0.9, 1.0, 0, true},
      // The knee ray passed over the sill while the feet were higher.
      {"into a low face the feet have come down to", -1.97, 0, -2.05, 0, 0.065, true},
      {"past the corner, clear of both faces", 1.3, 1.1, 1.25, 0.98, 0, false},
      {"over the sill with the knee above it", -1.97, 0, -2.05, 0, 0.15, false},
  };
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    AddBox(-1, 0, -1, 1, 2, 1);
    AddBox(-4, 0, -1, -2, 0.3, 1);
    EndOfStep(c.FromX, c.FromZ, c.ToX, c.ToZ);
    PlayerY = c.FeetY;
    PushPlayerFromWalls();
    EXPECT_EQ(IsMoving, !c.Held) << c.What;
    const bool inBlock = std::fabs(PlayerX) < 1 && std::fabs(PlayerZ) < 1;
    const bool inSill = PlayerX > -4 && PlayerX < -2 && std::fabs(PlayerZ) < 1 && c.FeetY + 0.2 < 0.3;
    EXPECT_FALSE(inBlock || inSill) << c.What << ": at (" << PlayerX << ", " << PlayerZ << ")";
    if (c.Held) {
      // 0.2 in front of the face it met, on the side the step came from.
      const double gap = PlayerX > -1.5 ? std::max(std::fabs(PlayerX), std::fabs(PlayerZ)) - 1 : PlayerX + 2;
      EXPECT_NEAR(gap, 0.2, 1e-9) << c.What;
    } else {
      EXPECT_EQ(PlayerX, c.ToX) << c.What;
      EXPECT_EQ(PlayerZ, c.ToZ) << c.What;
    }
  }

  // A monster held by a face it would pass through turns away, as from a push.
  GameMap = std::make_unique<TMap>();
  AddBox(-1, 0, -1, 1, 2, 1);
  AddFloor(0, -5, -5, 5, 5);
  TMultiOb& m = AddMonster(2, {0.95, 0, 0.95}, 1);
  m.WalkX = m.WalkZ = -0.1;
  m.Rotation.Y = 10;
  UpdateMonsterPhysics();
  EXPECT_FALSE(std::fabs(m.Position.X) < 1 && std::fabs(m.Position.Z) < 1);
  EXPECT_GE(m.Rotation.Y - 10, 150);
}

TEST_F(PhysicsTest, ASlopeOrARiserTooHighToStepOntoHoldsTheStep) {
  struct {
    const char* What;
    bool Riser; // a riser at Z = 1 up to RiserTop, else a slope of 0.5 from Z = 0
    double RiserTop, FromX, FromZ, ToX, ToZ;
    double EndY; // after the physics step
    bool Held;
  } cases[] = {
      {"a riser 0.5 high", true, 0.5, 0, 0.9, 0, 1.05, 0, true},
      {"a riser 0.15 high is stepped onto", true, 0.15, 0, 0.9, 0, 1.05, 0.15, false},
      // From beside the slope, where it is already more than 0.2 high.
      {"into the side of a slope", false, 0, -0.05, 0.3, 0.1, 0.5, 0.1, true},
  };
  for (const auto& c : cases) {
    ResetGameState();
    GameMap = std::make_unique<TMap>();
    AddFloor(0, -5, -5, 5, 0);
    if (c.Riser) {
      AddFloor(0, -5, 0, 5, 1);
      TObjekt& step = AddFloor(c.RiserTop, -5, 1, 5, 3);
      // The riser belongs to the step's piece, as a flight's does.
      step.Frames[0].insert(step.Frames[0].end(), {{-5, 0, 1}, {5, 0, 1}, {5, c.RiserTop, 1}, {-5, c.RiserTop, 1}});
      step.Faces.push_back({4, 0, 5, 0, 6, 0});
      step.Faces.push_back({4, 0, 6, 0, 7, 0});
    } else {
      AddQuad(FloorPiece, {0, 0, 0}, {4, 0, 0}, {4, 2, 4}, {0, 2, 4});
      AddFloor(0, -5, 0, 0, 5);
    }
    EndOfStep(c.FromX, c.FromZ, c.ToX, c.ToZ);
    UpdatePhysics();
    EXPECT_EQ(IsMoving, !c.Held) << c.What;
    EXPECT_NEAR(PlayerY, c.EndY, 1e-9) << c.What << " at Z " << PlayerZ;
    if (c.Riser && c.Held) {
      EXPECT_NEAR(PlayerZ, 0.8, 1e-9) << c.What;
    }
  }
}

TEST_F(PhysicsTest, AWallsTopIsStoodOn) {
  // A block 1 high with no floor on top, on open ground.
  AddFloor(0, -5, -5, 5, 5);
  AddBox(-1, 0, -1, 1, 1, 1);
  const int32_t block = static_cast<int32_t>(GameMap->Objects.size()) - 1;

  // Coming down on it from above ends on its top, not inside it.
  PlayerY = 1.5;
  for (int i = 0; i < 40; ++i) {
    Platform->AdvanceMs(16);
    UpdatePhysics();
  }
  EXPECT_FALSE(IsJumping);
  EXPECT_NEAR(PlayerY, 1, 1e-12);
  EXPECT_EQ(PlayerFloorIndex, block);

  TMultiOb& m = AddMonster(1, {0.5, 1.2, 0.5}, 0);
  for (int i = 0; i < 40; ++i) {
    Platform->AdvanceMs(16);
    UpdatePhysics();
  }
  EXPECT_FALSE(m.Falling);
  EXPECT_NEAR(m.Position.Y, 1, 1e-12);

  // A floor laid on the top at the same height is the piece stood on.
  AddFloor(1, -1, -1, 1, 1);
  UpdatePhysics();
  EXPECT_EQ(PlayerFloorIndex, block + 1);
}

TEST_F(PhysicsTest, HeightsFollowThePushedPosition) {
  // The floor stops short of the wall: only the pushed position stands on it.
  AddWallZ(1, -1, 1, 0, 2);
  AddFloor(0, -1, -1, 1, 0.85);
  PlayerX = 0.3;
  PlayerZ = 0.9;
  TMultiOb& dead = AddMonster(2, {0.3, 0, 0.9}, 3);
  TMultiOb& airborne = AddMonster(1, {-0.5, 2, 0}, 3);
  UpdatePhysics();
  EXPECT_NEAR(PlayerZ, 0.8, 1e-12);
  EXPECT_FALSE(IsJumping);
  EXPECT_NEAR(PlayerY, 0, 1e-12);
  EXPECT_NEAR(dead.Position.Z, 0.8, 1e-12);
  EXPECT_FALSE(dead.Falling);
  EXPECT_TRUE(airborne.Falling) << "the dead still fall";
}
} // namespace
