// The weapon bob's step, which the frame loop takes whether or not the frame
// is drawn.
#include "game/WeaponBob.h"
#include "game_fixtures.h"

namespace {

using WeaponBobTest = GameTest;

TEST_F(WeaponBobTest, FollowsATriangleWaveWhileMoving) {
  struct TStep {
    uint32_t AdvanceMs;
    bool Moving;
    double Offset;
  };
  // Starts just before the tick counter wraps, which the cycle survives.
  const TStep steps[] = {
      {0, true, 0},          {100, true, -33.333},   {150, true, -83.333}, // 250 ms in
      {150, false, -83.333},                                               // standing keeps it
      {50, true, -16.667},   {50, true, 0},                                // 500 ms: back up
      {1, true, 0},                                                        // a new cycle
      {250, true, -83.333},  {1000, false, -83.333}, {0, true, 0},
  };
  Platform->Tick = 0xFFFFFF00u;
  int index = 0;
  for (const TStep& s : steps) {
    Platform->AdvanceMs(s.AdvanceMs);
    IsMoving = s.Moving;
    UpdateWeaponBob();
    EXPECT_NEAR(BobOffset, s.Offset, 0.001) << "step " << index++;
  }
}

} // namespace
