// Long frames: whatever a frame's length, walls hold the player and the
// monsters, and stairs are climbed tread by tread. Each case walks or runs
// through the real per-frame steps at a table of frame lengths and checks,
// after every frame, that the actor is on the side of every face it started on.
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/Controls.h"
#include "game/Geometry.h"
#include "game/Monsters.h"
#include "game/Physics.h"
#include "game/SpatialIndex.h"
#include "game_fixtures.h"

namespace {

const int FrameLengthsMs[] = {16, 33, 50, 66, 100, 150, 250};

class LongFrames : public GameTest {
protected:
  // One frame of the game's steps as the frame loop runs them, after a
  // frame of Ms milliseconds.
  void Frame(double ms) {
    Platform->AdvanceMs(static_cast<uint32_t>(ms));
    TickNow = static_cast<int32_t>(GetTickCount());
    TimeFactor = ms / TimeFactorMs;
    PlayerControls();
    UpdateMonsters();
    UpdatePhysics();
  }

  // Holds W (and Shift when running) and plays Seconds of frames of Ms each,
  // calling Check after every frame with a description of the frame, until
  // the first frame that fails it.
  void Walk(int ms, bool run, double seconds, const std::function<void(const std::string&)>& check) {
    Platform->Hold(VK_W, true);
    Platform->Hold(VK_SHIFT, run);
    const int frames = static_cast<int>(seconds * 1000 / ms);
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int failures = result->total_part_count();
    for (int i = 0; i < frames && result->total_part_count() == failures; ++i) {
      Frame(ms);
      check(std::to_string(ms) + " ms frames, " + (run ? "running" : "walking") + ", frame " +
            std::to_string(i));
    }
    Platform->Hold(VK_W, false);
    Platform->Hold(VK_SHIFT, false);
  }

  void StartPlayer(double x, double y, double z, double yaw) {
    ResetGameState();
    Platform = &UseScriptedPlatform();
    SeedRandom(20240601);
    PlayerX = x;
    PlayerY = y;
    PlayerZ = z;
    CameraYaw = yaw;
    PlayerHealth = 100;
  }
};

// A wall box 0.1 thick across the way north at Z = -2, and a second one along
// X = -2: a thin wall, a grazing approach and an inside corner.
void BuildThinWalls() {
  GameMap = std::make_unique<TMap>();
  AddFloor(0, -20, -20, 20, 20);
  AddWallZ(-2, -20, 20, 0, 3);
  AddWallZ(-2.1, -20, 20, 0, 3);
  AddWallX(-2, -20, 20, 0, 3);
  AddWallX(-2.1, -20, 20, 0, 3);
}

TEST_F(LongFrames, ThinWallsAndCornersHoldThePlayer) {
  struct {
    const char* What;
    double Yaw; // W walks along (-sin, -cos)
  } approaches[] = {
      {"straight north", 0},
      {"grazing, 10 degrees off the wall", 80},
      {"into the corner", 45},
      {"grazing the other wall", 10},
  };
  for (const auto& a : approaches)
    for (int ms : FrameLengthsMs)
      for (bool run : {false, true}) {
        StartPlayer(3, 0, 3, a.Yaw);
        BuildThinWalls();
        Walk(ms, run, 4, [&](const std::string& when) {
          ASSERT_GT(PlayerZ, -2.0) << a.What << ", " << when;
          ASSERT_GT(PlayerX, -2.0) << a.What << ", " << when;
          ASSERT_EQ(PlayerY, 0.0) << a.What << ", " << when;
        });
      }
}

// Solid blocks on open ground, their corners approached diagonally: the
// convex corner (1, 1) of a block over [-1, 1] x [-1, 1], and the concave
// corner (-1, -1) where two blocks meet, over [-3, 1] x [-3, -1] and
// [-3, -1] x [-3, 1]. Beside a convex corner neither face's probe reaches
// the player, so only the way from one frame to the next can tell that a
// step went in behind both.
TEST_F(LongFrames, CornersOfSolidBlocksHoldAtEveryFrameLength) {
  struct TBlock {
    double X0, Z0, X1, Z1;
  };
  struct {
    const char* What;
    double CornerX, CornerZ;
    std::vector<TBlock> Blocks;
  } corners[] = {
      {"convex corner", 1, 1, {{-1, -1, 1, 1}}},
      {"concave corner", -1, -1, {{-3, -3, 1, -1}, {-3, -3, -1, 1}}},
  };
  // Aimed at the vertex, and beside it across the way by up to 0.05.
  const double offsets[] = {-0.05, -0.02, -0.01, -1e-3, -1e-9, 0, 1e-9, 1e-3, 0.01, 0.02, 0.05};
  for (const auto& c : corners)
    for (double yaw : {40.0, 45.0, 50.0}) // W walks along (-sin, -cos)
      for (double offset : offsets)
        for (int ms : FrameLengthsMs)
          for (bool run : {false, true}) {
            const TGLVectord2 h = HeadingVector(yaw);
            // Three units before the aim point, across the way by the offset.
            const double aimX = c.CornerX + offset * h.U, aimZ = c.CornerZ - offset * h.V;
            StartPlayer(aimX + 3 * h.V, 0, aimZ + 3 * h.U, yaw);
            GameMap = std::make_unique<TMap>();
            AddFloor(0, -20, -20, 20, 20);
            for (const TBlock& b : c.Blocks) AddBox(b.X0, 0, b.Z0, b.X1, 2, b.Z1);
            Walk(ms, run, 2, [&](const std::string& when) {
              for (const TBlock& b : c.Blocks)
                ASSERT_FALSE(PlayerX > b.X0 && PlayerX < b.X1 && PlayerZ > b.Z0 && PlayerZ < b.Z1)
                    << c.What << " at " << yaw << " degrees, " << offset << " beside it, " << when << ": inside at ("
                    << PlayerX << ", " << PlayerZ << ")";
              ASSERT_EQ(PlayerY, 0.0) << c.What << ", " << when;
            });
          }
}

TEST_F(LongFrames, TheFirstFrameAfterAPauseDoesNotCrossAWall) {
  // 13 s without a frame make one frame of TimeFactor 100.
  for (bool run : {false, true}) {
    StartPlayer(0, 0, 0, 0);
    BuildThinWalls();
    SpeedForward = 1;
    Platform->Hold(VK_W, true);
    Platform->Hold(VK_SHIFT, run);
    Frame(13000);
    EXPECT_GT(PlayerZ, -2.0) << (run ? "running" : "walking");
    EXPECT_NEAR(PlayerZ, -1.8, 1e-9);
    EXPECT_EQ(PlayerY, 0.0);
    Frame(16);
    EXPECT_GT(PlayerZ, -2.0);
  }
}

TEST_F(LongFrames, AStairIsClimbedTreadByTread) {
  // Twelve treads 0.5 deep rising 0.15 each from Z = -6 to -12, a landing at
  // 1.8 beyond, and the ground going on beneath them.
  auto build = [] {
    GameMap = std::make_unique<TMap>();
    AddFloor(0, -5, -80, 5, 5);
    for (int i = 0; i < 12; ++i) AddFloor(0.15 * (i + 1), -5, -6.5 - 0.5 * i, 5, -6 - 0.5 * i);
    AddFloor(1.8, -5, -80, 5, -12);
  };
  for (int ms : FrameLengthsMs)
    for (bool run : {false, true}) {
      StartPlayer(0, 0, 0, 0);
      build();
      Walk(ms, run, 6, [&](const std::string& when) {
        if (PlayerZ < -12.2) {
          ASSERT_NEAR(PlayerY, 1.8, 1e-9) << when << " at Z " << PlayerZ;
        }
      });
      EXPECT_LT(PlayerZ, -13.0) << ms << " ms, " << (run ? "running" : "walking");
    }
}

TEST_F(LongFrames, AChasingMonsterStaysOnItsSideOfAThinWall) {
  for (int ms : FrameLengthsMs) {
    StartPlayer(0, 0, -5, 0);
    BuildThinWalls();
    // It sees the player through the wall and chases straight at it.
    TMultiOb& m = AddMonster(2, {0, 0, 0});
    m.Rotation.Y = 180;
    for (int i = 0; i < 4000 / ms; ++i) {
      Frame(ms);
      ASSERT_GT(m.Position.Z, -2.0) << ms << " ms frames, frame " << i;
      ASSERT_EQ(m.Position.Y, 0.0) << ms << " ms frames, frame " << i;
    }
  }
}

TEST_F(LongFrames, WhereNothingIsInTheWayALongWalkEndsWhereOneStepWould) {
  // Split or not, a walk across open floor comes out bit for bit the same.
  for (int ms : FrameLengthsMs) {
    StartPlayer(0.25, 0, 0.5, 33);
    BuildThinWalls();
    SpeedForward = 1;
    Platform->Hold(VK_W, true);
    Platform->Hold(VK_SHIFT, true);
    Platform->AdvanceMs(static_cast<uint32_t>(ms));
    TimeFactor = ms / TimeFactorMs;
    PlayerControls();
    const double x = PlayerX, z = PlayerZ;
    UpdatePhysics();
    EXPECT_EQ(PlayerX, x) << ms;
    EXPECT_EQ(PlayerZ, z) << ms;
  }
}

// The default level as the build makes it.
class DefaultLevel : public LongFrames {
protected:
  void SetUp() override {
    LongFrames::SetUp();
    if (!std::ifstream(MapPath)) GTEST_SKIP() << "the content pack is not built";
  }
  void Load() {
    GameMap = std::make_unique<TMap>();
    GameMap->LoadFromFile(MapPath);
    BuildSpatialIndex();
  }
  const std::string MapPath = VRESK_BIN_DIR "/data/Maps/E1M1";
};

TEST_F(DefaultLevel, WallsAndTheGrandStairHoldAtEveryFrameLength) {
  struct {
    const char* What;
    double X, Y, Z, Yaw, Seconds;
    std::function<void(const std::string&)> Check;
  } walks[] = {
      // From the start up the grand stair to the court at 1.8, never into
      // the passage beneath it.
      {"the grand stair", 0, 0, 0, 0, 4,
       [](const std::string& when) {
         if (PlayerZ < -12.3) {
           ASSERT_GT(PlayerY, 1.7) << "under the court: " << when << " at Z " << PlayerZ;
         }
       }},
      // West along the plaza into its west wall (face at X = -9.5).
      {"the plaza's west wall", 0, 0, -4, 90, 4,
       [](const std::string& when) { ASSERT_GT(PlayerX, -9.5) << when; }},
      // West across the forge into its outer wall (face at X = -26).
      {"the forge's outer wall", -12, 0.3, 0, 90, 4,
       [](const std::string& when) {
         ASSERT_GT(PlayerX, -26.0) << when;
         ASSERT_GT(PlayerY, 0.1) << when;
       }},
  };
  for (const auto& w : walks)
    for (int ms : FrameLengthsMs)
      for (bool run : {false, true}) {
        StartPlayer(w.X, w.Y, w.Z, w.Yaw);
        Load();
        Walk(ms, run, w.Seconds, [&](const std::string& when) { w.Check(std::string(w.What) + ", " + when); });
      }
}

} // namespace
