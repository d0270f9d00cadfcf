// Resolving a shot against the monsters, the gores it spawns and their expiry.
#include <algorithm>
#include <cmath>

#include "game/Combat.h"
#include "game_fixtures.h"

namespace {
// Drives ResolveShot, SpawnGore, ExpireGores and UpdateCombat through the state they share:
// ShotPending, GunAnimStart, the live Platform->Tick and the monsters and gores of GameMap. A
// pending shot waits until 165 ms after GunAnimStart, then takes health from the monsters within
// reach and inside the cone, leaves a gore for a hit and a second one for a kill, and is spent
// whether it hit or not. Gores leave the list by age, or from the front when it is full.
class CombatTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    TickNow = 12345; // the shot reads the live tick, never TickNow
  }
  // A shot fired the given milliseconds ago.
  void Fire(int32_t msAgo = 165) {
    // Sets what the fire key would set, without running the controls. The default of 165 ms is
    // five frames of 33 ms, so ResolveShot acts on its next call.
    ShotPending = true;
    GunAnimStart = static_cast<int32_t>(Platform->Tick) - msAgo;
  }
};

TEST_F(CombatTest, ShotReachesLessThanOneUnitInANarrowCone) {
  // Straight ahead of CameraYaw 0 is -Z. A monster on that axis has the exact
  // bearing 180, so CameraYaw alone sets the offset, halves included.
  struct {
    const char* What;
    TGLVectord3 At;
    double Yaw;
    bool Hit;
  } cases[] = {
      {"just under 1.0 ahead", {0, 0, -0.999}, 0, true},
      {"exactly 1.0 ahead", {0, 0, -1}, 0, false},
      {"height ignored", {0, 5, -0.5}, 0, true},
      {"behind", {0, 0, 0.5}, 0, false},
      {"9 degrees right", {0, 0, -0.5}, 9, true},
      {"9 degrees left", {0, 0, -0.5}, -9, true},
      {"9.4: rounds to 171", {0, 0, -0.5}, 9.4, true},
      {"9.5: 170.5 rounds to even 170", {0, 0, -0.5}, 9.5, false},
      {"-9.5: 189.5 rounds to even 190", {0, 0, -0.5}, -9.5, false},
      {"-8.5: 188.5 rounds to even 188", {0, 0, -0.5}, -8.5, true},
      {"11 degrees", {0, 0, -0.5}, 11, false},
      {"-11 degrees", {0, 0, -0.5}, -11, false},
      {"yaw a full turn up", {0, 0, -0.5}, 360, true},
      {"yaw far outside the turn", {0, 0, -0.5}, -725, true},
      {"yaw far outside, 9.5 off", {0, 0, -0.5}, 729.5, false},
      {"general bearing, 9 off", {std::sin(226 * M_PI / 180) * 0.7, 0, std::cos(226 * M_PI / 180) * 0.7}, 37, true},
      {"general bearing, 11 off", {std::sin(228 * M_PI / 180) * 0.7, 0, std::cos(228 * M_PI / 180) * 0.7}, 37, false},
  };
  // The bearing is rounded to whole degrees before it is compared, and an offset of 9 hits while
  // 10 misses. Yaw 9.4 leaves 170.6, rounded to 171, which is 9 off. For yaw 37 straight ahead is
  // 217, so the bearing 226 is 9 off and 228 is 11 off. Moving both player and monster by (4, -3)
  // shows that only their difference counts.
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    TMultiOb& m = AddMonster(2, {c.At.X + 4, c.At.Y, c.At.Z - 3});
    PlayerX = 4;
    PlayerZ = -3;
    CameraYaw = c.Yaw;
    Fire();
    ResolveShot();
    EXPECT_FALSE(ShotPending) << c.What;
    EXPECT_EQ(m.Health < 50, c.Hit) << c.What;
    // One hit takes at most 19 of the 50 points, so it cannot kill here and leaves a single gore.
    EXPECT_EQ(GameMap->Gores.size(), c.Hit ? 1u : 0u) << c.What;
  }
}

TEST_F(CombatTest, ShotWaitsFiveAnimationFramesOfTheLiveTick) {
  TMultiOb& m = AddMonster(2, {0, 0, -0.5});
  Platform->Tick = 0x80000100u; // a GunAnimStart across the signed wrap
  Fire(164);
  // Measured by TickNow the shot would be 1164 ms old and would resolve at once. By the live tick
  // it is 164 ms old and must wait one more.
  TickNow = static_cast<int32_t>(Platform->Tick) + 1000;
  ResolveShot();
  EXPECT_TRUE(ShotPending);
  EXPECT_EQ(m.Health, 50);
  Platform->AdvanceMs(1);
  ResolveShot();
  EXPECT_FALSE(ShotPending);
  EXPECT_LT(m.Health, 50);
  int32_t after = m.Health;
  ResolveShot();
  EXPECT_EQ(m.Health, after) << "one shot, one hit";
}

TEST_F(CombatTest, HitTakesTenToNineteenPointsAndLeavesAHitGore) {
  TMultiOb& m = AddMonster(2, {0.05, 0.5, -0.5});
  int32_t lowest = 100, highest = 0;
  for (int i = 0; i < 300; ++i) {
    // Far more health than a hit can take, so no round ends in a kill, which would add a second
    // gore and change the state.
    m.Health = 1000;
    GameMap->Gores.clear();
    Fire();
    ResolveShot();
    lowest = std::min(lowest, 1000 - m.Health);
    highest = std::max(highest, 1000 - m.Health);
    ASSERT_EQ(GameMap->Gores.size(), 1u);
    const TMultiOb& g = *GameMap->Gores[0];
    EXPECT_EQ(g.Kind, 0);
    EXPECT_EQ(g.Position.X, 0.05);
    EXPECT_EQ(g.Position.Y, 0.5);
    EXPECT_EQ(g.Position.Z, -0.5);
    EXPECT_EQ(static_cast<uint32_t>(g.AnimStart), Platform->Tick);
    EXPECT_EQ(g.Rotation.Y, std::floor(g.Rotation.Y));
    EXPECT_GE(g.Rotation.Y, 0);
    EXPECT_LT(g.Rotation.Y, 360);
    EXPECT_EQ(m.State, 0);
  }
  EXPECT_EQ(lowest, 10);
  EXPECT_EQ(highest, 19);
}

TEST_F(CombatTest, KillLeavesTwoGoresAndTheDyingState) {
  TMultiOb& m = AddMonster(2, {0, 0, -0.5}, 2);
  // The smallest hit takes 10, so any roll kills. A larger roll must still leave exactly 0 and not
  // a negative health.
  m.Health = 10;
  Platform->AdvanceMs(40);
  Fire();
  ResolveShot();
  EXPECT_EQ(m.Health, 0);
  EXPECT_EQ(m.State, 3);
  EXPECT_EQ(static_cast<uint32_t>(m.AnimStart), Platform->Tick);
  ASSERT_EQ(GameMap->Gores.size(), 2u);
  EXPECT_EQ(GameMap->Gores[0]->Kind, 0);
  EXPECT_EQ(GameMap->Gores[1]->Kind, 1);
  EXPECT_EQ(GameMap->Gores[1]->Position.Z, -0.5);

  // A dead monster takes no more hits and leaves no more gore.
  Fire();
  ResolveShot();
  EXPECT_EQ(m.Health, 0);
  EXPECT_EQ(GameMap->Gores.size(), 2u);
}

TEST_F(CombatTest, FullHealthNeedsTwoToFiveHits) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    GameMap = std::make_unique<TMap>();
    TMultiOb& m = AddMonster(2, {0, 0, -0.5});
    int hits = 0;
    // Two hits take at most 38 of the 50 points, so a third is needed, and five hits of 10 are
    // always enough. The limit of 10 only ends the loop if hits stop landing.
    while (m.Health > 0 && hits < 10) {
      Fire();
      ResolveShot();
      ++hits;
    }
    EXPECT_GE(hits, 3) << seed;
    EXPECT_LE(hits, 5) << seed;
  }
}

TEST_F(CombatTest, OneShotHitsEveryMonsterInReach) {
  TMultiOb& a = AddMonster(2, {0, 0, -0.5});
  TMultiOb& out = AddMonster(2, {0, 0, -1.5});
  TMultiOb& b = AddMonster(0, {0.05, 0, -0.8});
  PlayerDead = true; // a pending shot resolves whatever happened since
  Fire();
  ResolveShot();
  EXPECT_LT(a.Health, 50);
  EXPECT_EQ(out.Health, 50);
  EXPECT_LT(b.Health, 50);
  EXPECT_EQ(GameMap->Gores.size(), 2u);
}

TEST_F(CombatTest, GoresExpireOnePerFrameLastExpiredFirst) {
  struct {
    int32_t Kind, AgeMs;
  } gores[] = {{0, 411}, {1, 528}, {0, 410}, {1, 529}, {2, 100000}};
  for (const auto& g : gores) {
    // X holds the starting age as a label, so the lists below show which gores are left and in
    // what order.
    SpawnGore({static_cast<double>(g.AgeMs), 0, 0}, g.Kind);
    GameMap->Gores.back()->AnimStart = static_cast<int32_t>(Platform->Tick) - g.AgeMs;
  }
  auto ages = [] {
    std::vector<double> left;
    for (const auto& g : GameMap->Gores) left.push_back(g->Position.X);
    return left;
  };
  // Kind 0 expires once it is older than 410 ms and kind 1 once it is older than 528 ms. Of the
  // two expired gores, 411 and 529, the one later in the list goes first, and the rest keep their
  // order.
  ExpireGores();
  EXPECT_EQ(ages(), (std::vector<double>{411, 528, 410, 100000}));
  ExpireGores();
  EXPECT_EQ(ages(), (std::vector<double>{528, 410, 100000}));
  ExpireGores();
  EXPECT_EQ(ages(), (std::vector<double>{528, 410, 100000})) << "nothing else has expired yet";
  // This pushes the gores labelled 410 and 528 past their limits together, yet each still needs a
  // call of its own.
  Platform->AdvanceMs(1);
  ExpireGores();
  EXPECT_EQ(ages(), (std::vector<double>{528, 100000}));
  ExpireGores();
  EXPECT_EQ(ages(), (std::vector<double>{100000})) << "a gore of no known kind stays";
}

TEST_F(CombatTest, GoreListNeverPassesItsCapOldestGoesFirst) {
  for (int i = 0; i < MaxGores; ++i) SpawnGore({static_cast<double>(i), 0, 0}, 0);
  ASSERT_EQ(GameMap->Gores.size(), static_cast<size_t>(MaxGores));
  TMultiOb& m = AddMonster(2, {0, 0, -0.5});
  m.Health = 1;
  Fire();
  ResolveShot(); // a kill: two new gores
  ASSERT_EQ(GameMap->Gores.size(), static_cast<size_t>(MaxGores));
  // Two new gores push out the two oldest, X = 0 and X = 1, so the list now starts at 2.
  EXPECT_EQ(GameMap->Gores[0]->Position.X, 2);
  EXPECT_EQ(GameMap->Gores[MaxGores - 2]->Kind, 0);
  EXPECT_EQ(GameMap->Gores[MaxGores - 1]->Kind, 1);
  EXPECT_EQ(GameMap->Gores[MaxGores - 1]->Position.Z, -0.5);
}

TEST_F(CombatTest, UpdateCombatChecksDeathThenShotThenGores) {
  TMultiOb& m = AddMonster(2, {0, 0, -0.5}, 1);
  m.Health = 1;
  SpawnGore({}, 0);
  GameMap->Gores.back()->AnimStart = static_cast<int32_t>(Platform->Tick) - 500;
  PlayerHealth = 0;
  Fire();
  // The order shows in the monster's state: the death check sets it to 0 and the shot then sets 3.
  // The other way round it would end at 0. The count is one old gore plus two new ones, less the
  // expired one.
  UpdateCombat();
  EXPECT_TRUE(PlayerDead);
  EXPECT_EQ(m.State, 3) << "calmed by the death check, then killed by the shot";
  ASSERT_EQ(GameMap->Gores.size(), 2u) << "the old gore gone, the new ones kept";
  EXPECT_EQ(GameMap->Gores[0]->Position.Z, -0.5);
}
} // namespace
