// Walking with the per-frame speed ramps, and the fire key.
#include <cmath>

#include "game/Controls.h"
#include "game_fixtures.h"

namespace {
// Runs PlayerControls one frame at a time with a chosen set of held keys and reads the position,
// the four direction speeds and the gun state. A held key starts its speed at 0.1 and multiplies
// it by 1.2 each frame up to 1; a released one divides it by 1.2 until it is below 0.1. The player
// moves by the updated speed times the step, 0.6 walking or 1.0 with Shift, times TimeFactor.
class ControlsTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    TimeFactor = 1;
  }
  // One frame of the controls with exactly these keys held.
  void Frame(std::initializer_list<int> keys) {
    // Replaces the whole set, so a key held in the previous frame counts as released unless it is
    // listed again.
    Platform->HeldKeys = keys;
    PlayerControls();
  }
};

TEST_F(ControlsTest, EachKeyMovesAlongExactlyOneAxis) {
  struct {
    double Yaw;
    int Key;
    double DX, DZ;
  } cases[] = {
      {0, VK_W, 0, -1},  {0, VK_A, -1, 0}, {0, VK_D, 1, 0},  {0, VK_S, 0, 1},
      {90, VK_W, -1, 0}, {90, VK_A, 0, 1}, {90, VK_D, 0, -1}, {90, VK_S, 1, 0},
      {180, VK_W, 0, 1}, {270, VK_W, 1, 0}, {-90, VK_W, 1, 0}, {450, VK_S, 1, 0},
  };
  for (const auto& c : cases) {
    PlayerX = PlayerZ = 0;
    // Speeds carry over between frames, so without this reset a case would glide along the
    // direction of the one before.
    SpeedForward = SpeedLeft = SpeedRight = SpeedBack = 0;
    CameraYaw = c.Yaw;
    Frame({c.Key});
    // The fresh speed 0.1 already moves, with the walking step 0.6.
    EXPECT_DOUBLE_EQ(PlayerX, c.DX * 0.06) << c.Yaw << " key " << c.Key;
    EXPECT_DOUBLE_EQ(PlayerZ, c.DZ * 0.06) << c.Yaw << " key " << c.Key;
    // In doubles the cosine of 90 degrees comes out near 6e-17. The idle axis must stay at exactly
    // 0, with no such remainder added.
    EXPECT_TRUE(c.DX != 0 || PlayerX == 0);
    EXPECT_TRUE(c.DZ != 0 || PlayerZ == 0);
    EXPECT_TRUE(IsMoving);
  }
}

TEST_F(ControlsTest, RampReachesFullSpeedInFourteenFramesAndGlidesThirteen) {
  double expected = 0.1;
  for (int frame = 1; frame <= 14; ++frame) {
    double before = PlayerZ;
    Frame({VK_W});
    if (frame == 14) expected = 1; // 0.1 x 1.2^13 overshoots and is limited
    EXPECT_DOUBLE_EQ(SpeedForward, expected) << frame;
    EXPECT_NEAR(before - PlayerZ, 0.6 * expected, 1e-12) << frame;
    if (frame < 14) {
      EXPECT_LT(SpeedForward, 1.0) << frame;
    }
    expected *= 1.2;
  }
  Frame({VK_W});
  EXPECT_EQ(SpeedForward, 1);

  double glide = 1;
  for (int frame = 1; frame <= 13; ++frame) {
    double before = PlayerZ;
    Frame({});
    glide /= 1.2;
    EXPECT_NEAR(before - PlayerZ, 0.6 * glide, 1e-12) << frame;
    // IsMoving follows the held keys, not the motion: it is false while the player still glides.
    EXPECT_FALSE(IsMoving);
  }
  // About 0.0935, which is 1 / 1.2^13. The frame before it was at 0.112, still above 0.1, so it
  // decayed and moved once more.
  double rest = SpeedForward;
  EXPECT_GT(rest, 0.1 / 1.2);
  EXPECT_LT(rest, 0.1);
  double before = PlayerZ;
  for (int frame = 0; frame < 5; ++frame) Frame({});
  EXPECT_EQ(PlayerZ, before) << "a speed below 0.1 neither moves nor decays";
  EXPECT_EQ(SpeedForward, rest);

  // The next press continues from the glided speed, not from 0.1.
  Frame({VK_W});
  EXPECT_DOUBLE_EQ(SpeedForward, rest * 1.2);
  EXPECT_NEAR(before - PlayerZ, 0.6 * rest * 1.2, 1e-12);
}

TEST_F(ControlsTest, ShiftLengthensTheStepButDoesNothingAlone) {
  Frame({VK_SHIFT});
  EXPECT_EQ(PlayerX, 0);
  EXPECT_EQ(PlayerZ, 0);
  EXPECT_FALSE(IsMoving);
  EXPECT_EQ(SpeedForward, 0);

  TimeFactor = 2;
  Frame({VK_SHIFT, VK_W});
  EXPECT_DOUBLE_EQ(PlayerZ, -0.2);
  Frame({VK_W});
  // The ramp goes up per call whatever TimeFactor is: the second frame has speed 0.12, and only
  // the distance is doubled.
  EXPECT_DOUBLE_EQ(PlayerZ, -0.2 - 2 * 0.6 * 0.12);
}

TEST_F(ControlsTest, OpposedKeysCancelWhileTheirSpeedsMatch) {
  for (int frame = 0; frame < 5; ++frame) Frame({VK_W, VK_S});
  EXPECT_EQ(PlayerZ, 0);
  EXPECT_EQ(PlayerX, 0);
  // Released S glides down while W ramps on: W wins.
  Frame({VK_W});
  // After five frames both speeds are 0.20736. W then rises to 0.2488 and S falls to 0.1728, a net
  // step of about 0.046 towards -Z.
  EXPECT_LT(PlayerZ, 0);
  EXPECT_GT(SpeedForward, SpeedBack);
}

TEST_F(ControlsTest, DeadPlayerIsIgnored) {
  PlayerDead = true;
  SpeedForward = 0.5;
  SpeedLeft = 1;
  IsMoving = true;
  Frame({VK_W, VK_A, VK_LBUTTON});
  EXPECT_EQ(PlayerX, 0);
  EXPECT_EQ(PlayerZ, 0);
  EXPECT_EQ(SpeedForward, 0.5);
  EXPECT_EQ(SpeedLeft, 1);
  EXPECT_TRUE(IsMoving) << "not rebuilt while dead";
  EXPECT_EQ(GunState, 0);
  EXPECT_FALSE(ShotPending);
}

TEST_F(ControlsTest, FireStartsTheGunOnlyWhenIdle) {
  Platform->Tick = 0x80000010u; // past the signed range: stored as the same 32 bits
  Frame({});
  EXPECT_EQ(GunState, 0);
  EXPECT_FALSE(ShotPending);

  Frame({VK_LBUTTON});
  EXPECT_EQ(GunState, 1);
  EXPECT_EQ(static_cast<uint32_t>(GunAnimStart), 0x80000010u);
  EXPECT_TRUE(ShotPending);

  // Cleared by hand as if the shot had resolved, while GunState still says firing. The button held
  // again must neither restart the animation nor queue another shot.
  ShotPending = false;
  Platform->AdvanceMs(100);
  Frame({VK_LBUTTON});
  EXPECT_EQ(static_cast<uint32_t>(GunAnimStart), 0x80000010u);
  EXPECT_FALSE(ShotPending);

  // Ends the firing by hand, as AnimateGun is not run here. The button was never released in
  // between, so holding it fires again once the gun is idle.
  GunState = 0;
  Frame({VK_LBUTTON});
  EXPECT_EQ(static_cast<uint32_t>(GunAnimStart), 0x80000010u + 100);
  EXPECT_TRUE(ShotPending);
}
} // namespace
