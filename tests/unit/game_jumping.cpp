// Floor following, jumps, falls and fall damage for the player and monsters.
#include <cmath>

#include "game/FloorQuery.h"
#include "game/Geometry.h"
#include "game/Jumping.h"
#include "game_fixtures.h"

namespace {
// Runs the height rules alone: no controls or physics move the player, so X and Z change only when
// a test sets them. Time passes only through the scripted clock, which makes every landing
// repeatable to the millisecond.
class JumpingTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    PlayerHealth = 100;
  }
  void PlayerFrame(uint32_t ms) {
    // The clock must move first, because the height is looked up by the milliseconds passed since
    // JumpStartTick.
    Platform->AdvanceMs(ms);
    UpdatePlayerHeight();
  }
  // Frames of the given length until the jump or fall lands; the time taken.
  uint32_t UntilLanded(uint32_t frameMs) {
    uint32_t t = 0;
    // The limit of two minutes ends the loop if no landing comes; IsJumping is then still true.
    while (IsJumping && t < 120000) {
      PlayerFrame(frameMs);
      t += frameMs;
    }
    return t;
  }
  void Jump() {
    // CheckJumpKey starts a jump only while Space is down, so the key is held just around the
    // call.
    Platform->Hold(VK_SPACE, true);
    CheckJumpKey();
    Platform->Hold(VK_SPACE, false);
  }
};

// JumpTable holds one absolute height per millisecond, already including the base of 2. The top is
// at entry 300, about 0.942 above take-off, and the table carries on below the base so that the
// same jump can end on a lower floor.
TEST_F(JumpingTest, JumpOnLevelGroundFollowsItsProfileAndLandsHarmlessly) {
  AddFloor(2, -5, -5, 5, 5);
  PlayerY = 2;
  const uint32_t start = Platform->Tick;
  Jump();
  ASSERT_TRUE(IsJumping);
  EXPECT_EQ(JumpStartTick, start);
  EXPECT_EQ(JumpBaseY, 2);
  EXPECT_DOUBLE_EQ(JumpTable[0], 2.0099);
  EXPECT_NEAR(JumpTable[300], 2.942, 0.001);
  EXPECT_GT(JumpTable[300], JumpTable[299]);
  EXPECT_GT(JumpTable[300], JumpTable[301]);
  EXPECT_NEAR(JumpTable[10000], 2 - 185.26, 0.01);

  // No millisecond has passed: entry 0 is already above the floor.
  UpdatePlayerHeight();
  EXPECT_TRUE(IsJumping);
  EXPECT_DOUBLE_EQ(PlayerY, 2.0099);

  uint32_t landed = 0;
  // If no landing comes within 700 ms, landed stays 0 and the check for 682 fails. At 682 the
  // entry is no longer above the floor, and the player is set to the floor height itself rather
  // than to the entry.
  for (uint32_t ms = 1; ms <= 700 && !landed; ++ms) {
    PlayerFrame(1);
    if (!IsJumping)
      landed = ms;
    else
      EXPECT_EQ(PlayerY, JumpTable[ms]) << ms;
  }
  EXPECT_EQ(landed, 682u);
  EXPECT_EQ(PlayerY, 2);
  EXPECT_EQ(PlayerHealth, 100);
}

TEST_F(JumpingTest, NoSecondJumpInTheAirAndNoneWithoutSpace) {
  AddFloor(0, -5, -5, 5, 5);
  CheckJumpKey();
  EXPECT_FALSE(IsJumping);
  Jump();
  uint32_t first = JumpStartTick;
  Platform->AdvanceMs(50);
  Jump();
  // A jump restarted in the air would have moved the start by 50 ms.
  EXPECT_EQ(JumpStartTick, first);
}

// The player's reach up ends somewhere between 0.15 and 0.3, and a floor up to 0.1 lower is taken
// without a fall. NAN as Step means there is no second floor. In the falling case EndY is still
// 0.15, because the frame that starts a fall does not yet move the player.
TEST_F(JumpingTest, SmallStepsAreTakenAtOnce) {
  struct {
    const char* What;
    double Lower, Step, StartY;
    bool Falls;
    double EndY;
  } cases[] = {
      {"step up 0.15", 0, 0.15, 0, false, 0.15},
      {"step up 0.3: not found", 0, 0.3, 0, false, 0},
      {"step down 0.05", 0, NAN, 0.05, false, 0},
      {"step down 0.1", 0, NAN, 0.1, false, 0},
      {"drop 0.15 falls", 0, NAN, 0.15, true, 0.15},
  };
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    AddFloor(c.Lower, -5, -5, 5, 5);
    if (!std::isnan(c.Step)) AddFloor(c.Step, -1, -1, 1, 1);
    PlayerY = c.StartY;
    IsJumping = false;
    UpdatePlayerHeight();
    EXPECT_EQ(IsJumping, c.Falls) << c.What;
    // Floor heights come back as 100 - (100 - y): near, not always equal.
    EXPECT_NEAR(PlayerY, c.EndY, 1e-12) << c.What;
    EXPECT_EQ(PlayerFloorIndex, FloorHitIndex) << c.What;
  }
}

// A fall shares IsJumping, JumpStartTick, JumpBaseY and JumpTable with a jump, though no key was
// pressed. Only the profile differs: entry 0 lies about 0.001 below the base, where a jump's lies
// 0.0099 above it.
TEST_F(JumpingTest, FallBeginsFromTheCurrentHeightAndLandsSoonAfter) {
  AddFloor(0, -5, -5, 5, 5);
  PlayerY = 0.15;
  const uint32_t start = Platform->Tick;
  UpdatePlayerHeight();
  ASSERT_TRUE(IsJumping);
  EXPECT_EQ(JumpStartTick, start);
  EXPECT_EQ(JumpBaseY, 0.15);
  EXPECT_NEAR(JumpTable[0], 0.15 - 0.001, 0.0001);
  uint32_t t = UntilLanded(1);
  EXPECT_GE(t, 95u);
  EXPECT_LE(t, 110u);
  EXPECT_EQ(PlayerY, 0);
  EXPECT_EQ(PlayerHealth, 100);
}

// Damage is 10 per unit beyond 5, with halves rounded to even: 5.25 gives 2.5 and so 2, 5.75 gives
// 7.5 and so 8. The drop is measured to the floor, so the overshoot of a 16 ms frame adds nothing.
TEST_F(JumpingTest, FallDamageCountsTheNetDropPastFiveUnits) {
  struct {
    double Drop;
    int32_t Damage;
  } cases[] = {{5, 0}, {5.25, 2}, {5.75, 8}, {7, 20}, {15, 100}, {4, 0}};
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    AddFloor(0, -5, -5, 5, 5);
    PlayerY = c.Drop;
    PlayerHealth = 100;
    IsJumping = false;
    UpdatePlayerHeight();
    UntilLanded(16);
    EXPECT_EQ(PlayerY, 0) << c.Drop;
    EXPECT_EQ(PlayerHealth, 100 - c.Damage) << c.Drop;
  }
}

TEST_F(JumpingTest, JumpOffALedgeIsMeasuredFromTakeOff) {
  AddFloor(0, -10, -10, 10, 10);
  AddFloor(6, -1, -1, 1, 1);
  PlayerY = 6;
  UpdatePlayerHeight();
  // The player must stand on the ledge before the jump, so that the take-off height is 6. The net
  // drop of 6 then costs (6 - 5) * 10 = 10.
  ASSERT_EQ(PlayerY, 6);
  Jump();
  PlayerX = 5; // off the ledge; the jump's top (about 6.94) does not count
  UntilLanded(16);
  EXPECT_EQ(PlayerY, 0);
  EXPECT_EQ(PlayerHealth, 90);
}

// On an empty map every floor query misses and reports -899, which acts as the floor. Past entry
// 10000 the fall goes on at 20 units a second, so even all 899 units take about 45 seconds, well
// inside UntilLanded's limit. Health is not held at zero: it ends at 100 - 8940 = -8840.
TEST_F(JumpingTest, FallingOffTheWorldGoesOnPastTheTableAndEndsOnTheMissFloor) {
  UpdatePlayerHeight();
  ASSERT_TRUE(IsJumping);
  PlayerFrame(10000);
  EXPECT_EQ(PlayerY, JumpTable[10000]);
  PlayerFrame(1000);
  EXPECT_NEAR(PlayerY, JumpTable[10000] - 20, 1e-9);
  UntilLanded(1000);
  EXPECT_FALSE(IsJumping);
  EXPECT_EQ(PlayerY, -899);
  EXPECT_EQ(PlayerHealth, 100 - (899 - 5) * 10);
}

TEST_F(JumpingTest, TableIndexSurvivesTheTickWrap) {
  AddFloor(0, -5, -5, 5, 5);
  // The elapsed time has to be an unsigned difference: 0x20 - 0xFFFFFFF0 wraps to 0x30, entry 48.
  Platform->Tick = 0xFFFFFFF0u;
  Jump();
  PlayerFrame(0x30); // the counter wraps to 0x20
  EXPECT_TRUE(IsJumping);
  EXPECT_EQ(PlayerY, JumpTable[0x30]);
}

TEST_F(JumpingTest, HeightExactlyOnTheFloorLands) {
  AddFloor(0, -5, -5, 5, 5);
  // The height is taken from the query at the very point used below, since its rounding may leave
  // it a hair off 0 and this test needs exact equality.
  const double floor = FloorHeightAt(0.3, 0.3, 1);
  PlayerX = PlayerZ = 0.3;
  PlayerY = 0.5;
  IsJumping = true;
  JumpStartTick = Platform->Tick;
  JumpBaseY = 0.5;
  // With no time passed, entry 0 is the one read. Staying in the air takes a height strictly above
  // the floor, so equality must land.
  JumpTable[0] = floor;
  UpdatePlayerHeight();
  EXPECT_FALSE(IsJumping);

  TMultiOb& m = AddMonster(2, {0.3, 0.5, 0.3});
  m.Falling = true;
  m.FallStart = static_cast<int32_t>(Platform->Tick);
  // A fall whose first entry is exactly the floor.
  const double drop = FallProfileDrops()[0];
  // Adding drop back to floor - drop can miss the floor by a rounding step. The loops move base
  // one representable value at a time, first down until the sum is not above the floor, then up
  // until it is not below; the ASSERT confirms that they met it exactly.
  double base = floor - drop;
  while (base + drop > floor) base = std::nextafter(base, -INFINITY);
  while (base + drop < floor) base = std::nextafter(base, INFINITY);
  StartFall(m, base);
  ASSERT_EQ(m.FallTable[0], floor);
  UpdateMonsterHeight(m);
  EXPECT_FALSE(m.Falling);
}

class MonsterHeightTest : public GameTest {};

// Monsters reach up 0.3, which the player does not, but not 0.35; downwards they take 0.15 and
// fall at 0.25. NAN as Upper means there is no second floor. A monster that starts to fall keeps
// its height for that frame.
TEST_F(MonsterHeightTest, MonstersStepFurtherAndFallOnTheirOwnTable) {
  struct {
    const char* What;
    double Lower, Upper;
    bool Falls;
    double EndY;
  } cases[] = {
      {"floor 0.25 lower falls", -0.25, NAN, true, 0},
      {"floor 0.15 lower taken", -0.15, NAN, false, -0.15},
      {"floor 0.25 higher taken", 0, 0.25, false, 0.25},
      {"floor 0.3 higher taken", 0, 0.3, false, 0.3},
      {"floor 0.35 higher not found", 0, 0.35, false, 0},
  };
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    AddFloor(5, 20, 20, 21, 21); // keeps the floors' indices off zero
    AddFloor(c.Lower, -5, -5, 5, 5);
    if (!std::isnan(c.Upper)) AddFloor(c.Upper, -1, -1, 1, 1);
    TMultiOb& m = AddMonster(2, {0.5, 0, 0.5});
    UpdateMonsterHeight(m);
    EXPECT_EQ(m.Falling, c.Falls) << c.What;
    EXPECT_NEAR(m.Position.Y, c.EndY, 1e-12) << c.What;
    EXPECT_EQ(m.FloorIndex, FloorHitIndex) << c.What;
    EXPECT_NE(m.FloorIndex, 0) << c.What;
    EXPECT_EQ(IsJumping, false) << "the player's table is not touched";
  }
}

TEST_F(MonsterHeightTest, FallLandsOnTheFloorAcrossTheTickWrap) {
  AddFloor(-3, -5, -5, 5, 5);
  TMultiOb& m = AddMonster(0, {0, 0, 0});
  Platform->Tick = 0xFFFFFF00u;
  UpdateMonsterHeight(m);
  ASSERT_TRUE(m.Falling);
  // FallStart is signed, so this tick is stored as a negative number and has to be cast back
  // before it is compared. After 300 ms the clock reads 0x2C, and the unsigned difference still
  // selects entry 300.
  EXPECT_EQ(static_cast<uint32_t>(m.FallStart), 0xFFFFFF00u);
  EXPECT_NEAR(m.FallTable[0], -0.001, 0.0001);
  Platform->AdvanceMs(300); // past the wrap
  UpdateMonsterHeight(m);
  EXPECT_EQ(m.Position.Y, m.FallTable[300]);
  // At most 1.6 seconds of frames, so a monster that never lands fails the check below instead of
  // hanging the test.
  for (int i = 0; i < 100 && m.Falling; ++i) {
    Platform->AdvanceMs(16);
    UpdateMonsterHeight(m);
  }
  EXPECT_FALSE(m.Falling);
  EXPECT_EQ(m.Position.Y, -3);
}
} // namespace
