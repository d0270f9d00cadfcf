// Animation frames by kind and state, the bite, plants, gores and the gun.
#include <algorithm>

#include "game/Animation.h"
#include "game_fixtures.h"

namespace {
// Checks how AnimateEntities and AnimateGun turn a start tick into a frame: elapsed milliseconds
// divided by 33, added to the first frame of the row for that kind and state. A test places a
// start relative to TickNow, runs the step, then reads back the frame and the start, because a
// loop that runs out restarts by moving its start. An attack cycle also bites the player at that
// restart, and the damage flash counts from Platform->Tick, so SetUp keeps the two clocks 7 ms
// apart.
class AnimationTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    TickNow = 5000000;
    Platform->Tick = static_cast<uint32_t>(TickNow) + 7; // the bite reads the live tick
    PlayerHealth = 100;
  }
};

TEST_F(AnimationTest, MonsterFrameFollowsKindAndState) {
  struct {
    int32_t Kind, State, ElapsedMs, Frame;
    bool Restarts;
  } cases[] = {
      {0, 0, 0, 0, false},    {0, 0, 32, 0, false},   {0, 0, 33, 1, false},
      {0, 0, 1287, 39, false}, {0, 0, 1320, 0, true},
      {1, 0, 1947, 59, false}, {1, 0, 1980, 0, true},
      {1, 1, 0, 61, false},    {1, 1, 627, 80, false}, {1, 1, 660, 61, true},
      {1, 2, 528, 98, false},  {1, 2, 561, 82, true},
      {2, 0, 1617, 49, false}, {2, 0, 1650, 0, true},
      {2, 1, 495, 66, false},  {2, 1, 528, 51, true},
      {2, 2, 495, 83, false},  {2, 2, 528, 68, true},
      {2, 3, 0, 85, false},    {2, 3, 363, 96, false}, {2, 3, 396, 97, false},
      {2, 3, 100000, 97, false},
  };
  // Kind 1, state 1 shows the sum: 627 / 33 = 19 gives 61 + 19 = 80, and 660 is 20 whole steps, so
  // the loop is back at 61. Kind 2, state 3 does not loop: it reaches 85 + 12 = 97 at 396 ms and
  // holds it.
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    TMultiOb& m = AddMonster(c.Kind, {}, c.State);
    m.AnimStart = TickNow - c.ElapsedMs;
    AnimateEntities();
    EXPECT_EQ(m.Frame, c.Frame) << c.Kind << "/" << c.State << " at " << c.ElapsedMs;
    EXPECT_EQ(m.AnimStart, c.Restarts ? TickNow : TickNow - c.ElapsedMs) << c.Kind << "/" << c.State;
  }
}

TEST_F(AnimationTest, StatesWithoutARowKeepTheirFrame) {
  struct {
    int32_t Kind, State;
  } cases[] = {{0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 7}, {2, -1}, {5, 0}, {-1, 2}};
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    TMultiOb& m = AddMonster(c.Kind, {}, c.State);
    m.Frame = 42;
    m.AnimStart = TickNow - 5000;
    AnimateEntities();
    EXPECT_EQ(m.Frame, 42) << c.Kind << "/" << c.State;
  }
  // Two of the cases are in state 2, the attack state, but their kinds have no attack row, so no
  // bite may land.
  EXPECT_EQ(PlayerHealth, 100);
}

TEST_F(AnimationTest, UnstartedAnimationBeginsAtItsFirstFrame) {
  TMultiOb& chaser = AddMonster(1, {}, 1);
  TMultiOb& dying = AddMonster(2, {}, 3);
  // Counting from tick 0 would make 5000000 ms elapsed, and the dying monster would jump straight
  // to its held frame 97 instead of starting at 85.
  AnimateEntities();
  EXPECT_EQ(chaser.Frame, 61);
  EXPECT_EQ(chaser.AnimStart, TickNow);
  EXPECT_EQ(dying.Frame, 85);
}

TEST_F(AnimationTest, ElapsedFramesSurviveTheTickWrap) {
  TMultiOb& m = AddMonster(2, {}, 0);
  m.AnimStart = 0x7FFFFFF0;
  // Added as unsigned because signed overflow is undefined. The difference is still 100 ms, and
  // 100 / 33 = 3.
  TickNow = static_cast<int32_t>(0x7FFFFFF0u + 100u); // wraps to negative
  AnimateEntities();
  EXPECT_EQ(m.Frame, 3);
}

TEST_F(AnimationTest, AttackBitesEachTimeItsCycleRestarts) {
  const int32_t start = TickNow;
  TMultiOb& m = AddMonster(2, {}, 2);
  m.AnimStart = start;
  int32_t lowestBite = 100, highestBite = 0, shortestFlash = 1000, longestFlash = 0, bites = 0;
  for (int32_t t = 0; t <= 528 * 300; t += 33) {
    TickNow = start + t;
    Platform->Tick = static_cast<uint32_t>(TickNow) + 7;
    int32_t before = PlayerHealth;
    DamageFlashUntil = 0;
    AnimateEntities();
    // A cycle is 16 frames of 33 ms, so the bite falls on every multiple of 528 except t = 0,
    // where the cycle has only begun.
    bool bit = t > 0 && t % 528 == 0;
    ASSERT_EQ(PlayerHealth != before, bit) << t;
    if (!bit) continue;
    ++bites;
    lowestBite = std::min(lowestBite, before - PlayerHealth);
    highestBite = std::max(highestBite, before - PlayerHealth);
    int32_t flash = DamageFlashUntil - static_cast<int32_t>(Platform->Tick);
    shortestFlash = std::min(shortestFlash, flash);
    longestFlash = std::max(longestFlash, flash);
    EXPECT_EQ(m.Frame, 68);
  }
  EXPECT_EQ(bites, 300);
  EXPECT_EQ(lowestBite, 5);
  EXPECT_EQ(highestBite, 9);
  EXPECT_GE(shortestFlash, 100);
  EXPECT_LE(longestFlash, 499);
  EXPECT_GT(longestFlash - shortestFlash, 350);
  EXPECT_LT(PlayerHealth, 0) << "health may run below zero here";
}

TEST_F(AnimationTest, PlantsLoopOverTheirLengthAndGoresNeverWrap) {
  auto plant = std::make_unique<TMultiOb>();
  plant->Kind = 1;
  plant->AnimLength = 150;
  // One millisecond short of the full loop of 150 x 33 = 4950 ms, so the frame is still 149 and
  // the next step wraps it.
  plant->AnimStart = TickNow - 4949;
  TMultiOb& p = *plant;
  GameMap->Plants.push_back(std::move(plant));
  auto still = std::make_unique<TMultiOb>();
  still->Kind = 4; // unknown kind: no length, always frame 0
  still->AnimStart = TickNow - 3000;
  TMultiOb& s = *still;
  GameMap->Plants.push_back(std::move(still));
  auto gore = std::make_unique<TMultiOb>();
  gore->AnimStart = TickNow - 1000;
  TMultiOb& g = *gore;
  GameMap->Gores.push_back(std::move(gore));

  AnimateEntities();
  EXPECT_EQ(p.Frame, 149);
  EXPECT_EQ(s.Frame, 0);
  EXPECT_EQ(g.Frame, 30);
  TickNow += 33;
  AnimateEntities();
  EXPECT_EQ(p.Frame, 0);
  EXPECT_EQ(p.AnimStart, TickNow);
  EXPECT_EQ(g.Frame, 31);
}

TEST_F(AnimationTest, GunFiresThroughTenFramesThenIdles) {
  const int32_t fired = TickNow;
  GunState = 1;
  GunAnimStart = fired;
  for (int32_t t = 0; t < 330; ++t) {
    TickNow = fired + t;
    AnimateGun();
    ASSERT_EQ(GunFrame, 60 + t / 33) << t;
    ASSERT_EQ(GunState, 1) << t;
  }
  // The call that ends the firing still shows frame 60. The idle loop of frames 0 to 59 counts
  // from the new start, so 33 ms later the frame is 1.
  TickNow = fired + 330;
  AnimateGun();
  EXPECT_EQ(GunFrame, 60);
  EXPECT_EQ(GunState, 0);
  EXPECT_EQ(GunAnimStart, TickNow);
  TickNow += 33;
  AnimateGun();
  EXPECT_EQ(GunFrame, 1);
  TickNow += 59 * 33 - 33;
  AnimateGun();
  EXPECT_EQ(GunFrame, 59);
  TickNow += 33;
  AnimateGun();
  EXPECT_EQ(GunFrame, 0);

  // Not started yet: starts now.
  GunAnimStart = 0;
  AnimateGun();
  EXPECT_EQ(GunAnimStart, TickNow);
  EXPECT_EQ(GunFrame, 0);
}
} // namespace
