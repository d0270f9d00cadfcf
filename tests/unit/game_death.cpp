// The player's death and what keeps running in the dead state.
#include "game/Animation.h"
#include "game/Combat.h"
#include "game/Controls.h"
#include "game/Death.h"
#include "game/Jumping.h"
#include "game/Monsters.h"
#include "game/Physics.h"
#include "game_fixtures.h"

namespace {
// Follows the player's death through the gameplay steps that share PlayerHealth, PlayerDead and
// the two clocks. Frame copies the live tick into TickNow, then runs controls, monsters, physics,
// animation and combat. Bites land in the animation step and the death check runs in the combat
// step after it, so a fatal bite is handled in the same frame. That check acts once: it sets
// health to 0, starts a 5000 ms flash and puts the monsters back in state 0.
class DeathTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    PlayerHealth = 100;
    TimeFactor = 1;
    TickNow = static_cast<int32_t>(Platform->Tick);
  }
  // The gameplay steps of one frame, in the frame loop's order.
  void Frame(uint32_t ms) {
    Platform->AdvanceMs(ms);
    TickNow = static_cast<int32_t>(Platform->Tick);
    PlayerControls();
    UpdateMonsters();
    UpdatePhysics();
    AnimateEntities();
    UpdateCombat();
  }
};

TEST_F(DeathTest, BiteBelowZeroShowsZeroAfterTheSameFrame) {
  TMultiOb& biter = AddMonster(2, {}, 2);
  biter.AnimStart = TickNow - 528;
  PlayerHealth = 3;
  AnimateEntities();
  // The attack cycle is exactly 528 ms old, so it bites now. The smallest bite of 5 takes 3 down
  // to -2.
  ASSERT_LE(PlayerHealth, -2);
  UpdateCombat();
  EXPECT_EQ(PlayerHealth, 0);
  EXPECT_TRUE(PlayerDead);
  EXPECT_EQ(static_cast<uint32_t>(DamageFlashUntil), Platform->Tick + 5000);
  EXPECT_EQ(biter.State, 0);
}

TEST_F(DeathTest, ActsOnlyOnTheFirstFrameWithoutHealth) {
  PlayerHealth = 1;
  CheckPlayerDeath();
  EXPECT_FALSE(PlayerDead);

  PlayerHealth = 0;
  CheckPlayerDeath();
  ASSERT_TRUE(PlayerDead);
  int32_t flash = DamageFlashUntil;
  // Added after the death with values the death check would change, so a second run of it would
  // show.
  TMultiOb& m = AddMonster(2, {}, 2);
  m.AnimStart = 77;
  Platform->AdvanceMs(1000);
  PlayerHealth = -5; // a hard landing after death
  CheckPlayerDeath();
  EXPECT_EQ(DamageFlashUntil, flash);
  EXPECT_EQ(PlayerHealth, -5);
  EXPECT_EQ(m.State, 2);
  EXPECT_EQ(m.AnimStart, 77);
}

TEST_F(DeathTest, KilledMonstersReturnToTheirIdleLoop) {
  TMultiOb& killed = AddMonster(2, {}, 3);
  killed.Health = 0;
  killed.AnimStart = TickNow - 5000;
  TMultiOb& chaser = AddMonster(1, {}, 1);
  AnimateEntities();
  ASSERT_EQ(killed.Frame, 97);
  Platform->AdvanceMs(3);
  PlayerHealth = -1;
  CheckPlayerDeath();
  for (TMultiOb* m : {&killed, &chaser}) {
    EXPECT_EQ(m->State, 0);
    EXPECT_EQ(static_cast<uint32_t>(m->AnimStart), Platform->Tick);
  }
  EXPECT_EQ(killed.Health, 0) << "still cannot be hit";
  // 60 steps of 33 ms cover more than one idle loop of 1650 ms. TickNow moves before each call
  // because the new AnimStart lies 3 ms ahead of it; the first call sees 30 ms elapsed.
  for (int i = 0; i < 60; ++i) {
    TickNow += 33;
    AnimateEntities();
    EXPECT_LE(killed.Frame, 49);
  }
}

TEST_F(DeathTest, DeadStateStopsControlsAndMonstersButNotTheWorld) {
  AddFloor(0, -10, -10, 10, 10);
  AddWallZ(5, -10, 10, 0, 2);
  TMultiOb& near = AddMonster(2, {0, 0, -0.5}, 2);
  TMultiOb& walled = AddMonster(2, {8, 0, 4.9});
  SpawnGore({}, 0);
  Frame(16);
  ASSERT_EQ(near.State, 2);
  // Dies with a shot pending.
  PlayerHealth = 0;
  ShotPending = true;
  GunState = 1;
  GunAnimStart = TickNow;
  Frame(16);
  ASSERT_TRUE(PlayerDead);
  ASSERT_EQ(near.State, 0);

  PlayerY = 3; // lifted: the dead still fall
  CameraYaw = 365; // left unwrapped; still aims at the monster ahead
  Platform->Hold(VK_W, true);
  Platform->Hold(VK_LBUTTON, true);
  const double nearZ = near.Position.Z;
  // 990 ms is enough for all of it: the shot is due at 165 ms, the firing ends at 330, and the
  // gore of the hit expires 411 ms after it appears. The shot ignores height, so the falling
  // player still hits.
  for (int i = 0; i < 30; ++i) Frame(33);
  EXPECT_EQ(PlayerX, 0);
  EXPECT_EQ(PlayerZ, 0);
  EXPECT_EQ(CameraYaw, 365);
  EXPECT_EQ(near.State, 0);
  EXPECT_EQ(near.Position.Z, nearZ);
  EXPECT_LE(near.Frame, 49) << "idle loop animating";
  EXPECT_EQ(GunState, 0) << "the firing animation ran out and the button is ignored";
  EXPECT_LT(near.Health, 50) << "the pending shot resolved";
  EXPECT_TRUE(GameMap->Gores.empty()) << "gores expire";
  EXPECT_NEAR(walled.Position.Z, 4.8, 1e-12) << "walls still push";
  EXPECT_NEAR(PlayerY, 0, 1e-12);
  EXPECT_FALSE(IsJumping);

  Platform->Hold(VK_SPACE, true);
  // Called directly because Frame does not include the jump key.
  CheckJumpKey();
  EXPECT_TRUE(IsJumping) << "Space still jumps";
}
} // namespace
