// The monster state machine, turning, walking, scattering and the yaw wrap.
#include <bit>
#include <cmath>
#include <functional>

#include "game/Geometry.h"
#include "game/Monsters.h"
#include "game/SpatialIndex.h"
#include "game_fixtures.h"

namespace {
// A TimeFactor of 1 makes the expected steps plain numbers: a walk covers 0.4 and a turn is a
// whole number of degrees. Tests that need another frame length set their own.
class MonstersTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    TimeFactor = 1;
  }
};

TEST_F(MonstersTest, StateMachineDecidesOnTheDistanceAtTheStartOfTheFrame) {
  // States are 0 idle, 1 chasing, 2 attacking and 3 dead. Walks tells whether the monster moves in
  // the same frame, which can differ from what EndState suggests: giving up still includes a last
  // walk, while going back to chasing does not yet walk.
  struct {
    const char* What;
    int32_t Kind;
    TGLVectord3 At;
    double Heading;
    int32_t State, EndState;
    bool Walks;
  } cases[] = {
      {"notices at 6.9", 2, {0, 0, 6.9}, 0, 0, 1, true},
      {"not at exactly 7", 2, {0, 0, 7}, 0, 0, 0, false},
      {"height counts: 7 below", 2, {0, -7, 0}, 0, 0, 0, false},
      {"6.9 below", 2, {0, -6.9, 0}, 0, 0, 1, true},
      {"idle to attacking in one frame", 2, {0, 0, 0.5}, 0, 0, 2, true},
      {"chasing at exactly 20", 2, {0, 0, 20}, 0, 1, 1, true},
      {"gives up past 20, after its walk", 2, {0, 0, 20.5}, 0, 1, 0, true},
      {"attacks at exactly 1", 2, {0, 0, 1}, 0, 1, 2, true},
      {"walks closer but decided before", 2, {0, 0, 1.05}, 180, 1, 1, true},
      {"attacking does not walk", 2, {0, 0, 0.5}, 0, 2, 2, false},
      {"keeps attacking at exactly 1", 2, {0, 0, 1}, 0, 2, 2, false},
      {"back to chasing, no walk yet", 2, {0, 0, 1.5}, 0, 2, 1, false},
      {"dead monster skipped", 2, {0, 0, 0.5}, 0, 3, 3, false},
      {"kind 0 untouched", 0, {0, 0, 0.5}, 33, 0, 0, false},
      {"kind 1 untouched", 1, {0, 0, 0.5}, 33, 1, 1, false},
  };
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    TMultiOb& m = AddMonster(c.Kind, c.At, c.State);
    m.Rotation.Y = c.Heading;
    // A marker: a monster that keeps its state must keep the 5, and one that changes state must
    // restart its animation at the current tick.
    m.AnimStart = 5;
    Platform->AdvanceMs(17);
    UpdateMonsters();
    EXPECT_EQ(m.State, c.EndState) << c.What;
    EXPECT_EQ(m.AnimStart, c.State == c.EndState ? 5 : static_cast<int32_t>(Platform->Tick)) << c.What;
    // Only the length of the step is checked, because a random turn may come before the walk. From
    // 1.05 a step of 0.4 towards the player ends at 0.65, yet that monster still chases, as the
    // distance was taken first.
    double moved = std::hypot(m.Position.X - c.At.X, m.Position.Z - c.At.Z);
    EXPECT_NEAR(moved, c.Walks ? 0.4 : 0.0, 1e-12) << c.What;
    EXPECT_EQ(m.Position.Y, c.At.Y) << c.What;
    if (c.Kind != 2) {
      EXPECT_EQ(m.Rotation.Y, c.Heading) << c.What;
    }
  }
}

TEST_F(MonstersTest, GivenUpMonsterStopsWalking) {
  // The first frame walks 0.4 and then goes idle. At 20.1 or more from the player the monster is
  // far beyond the 7 at which it would notice again.
  TMultiOb& m = AddMonster(2, {0, 0, 20.5}, 1);
  UpdateMonsters();
  ASSERT_EQ(m.State, 0);
  TGLVectord3 at = m.Position;
  UpdateMonsters();
  EXPECT_EQ(m.Position.X, at.X);
  EXPECT_EQ(m.Position.Z, at.Z);
}

TEST_F(MonstersTest, TurnsOnlyBeyondTenDegreesAndTheLongWayRound) {
  // Player at bearing 180 from a monster at (0, 0, 5).
  TMultiOb& m = AddMonster(2, {0, 0, 5});
  for (double heading : {170.0, 180.0, 190.0}) {
    m.Rotation.Y = heading;
    // Turning is left to chance, so a single call could leave the heading alone by luck; thirty
    // make a wrong turn show.
    for (int i = 0; i < 30; ++i) FacePlayer(m);
    EXPECT_EQ(m.Rotation.Y, heading);
  }
  for (double heading : {169.5, 190.5}) {
    double sign = heading < 180 ? 1 : -1;
    // About 196 turns are expected: 300 calls, two thirds of which may turn, less the one in fifty
    // that draws 0.
    int turned = 0;
    for (int i = 0; i < 300; ++i) {
      // Starting again from the same heading keeps each call beyond the ten degrees; otherwise the
      // monster would soon face the player and stop turning.
      m.Rotation.Y = heading;
      FacePlayer(m);
      double step = (m.Rotation.Y - heading) * sign;
      EXPECT_GE(step, 0) << heading;
      EXPECT_LE(step, 49) << heading;
      EXPECT_EQ(step, std::floor(step)) << "whole degrees at TimeFactor 1";
      turned += step > 0;
    }
    // Two frames in three may turn, and Random(50) is then rarely 0.
    EXPECT_GT(turned, 160) << heading;
    EXPECT_LT(turned, 230) << heading;
  }

  // Target 355 from heading 5: compared as plain numbers, so it turns upwards.
  PlayerX = std::sin(355 * M_PI / 180) * 3;
  PlayerZ = 5 + std::cos(355 * M_PI / 180) * 3;
  ASSERT_NEAR(VectorAngle(PlayerX - 0, PlayerZ - 5), 355, 1e-9);
  m.Rotation.Y = 5;
  // Five turns of at most 49 degrees end at 250 or less, so the bound of 355 holds whatever is
  // drawn. Turning the short way would lower the heading instead.
  for (int i = 0; i < 5; ++i) {
    double before = m.Rotation.Y;
    FacePlayer(m);
    EXPECT_GE(m.Rotation.Y, before);
  }
  EXPECT_GT(m.Rotation.Y, 5);
  EXPECT_LT(m.Rotation.Y, 355);
}

TEST_F(MonstersTest, HeadingIsBroughtIntoRangeInPlace) {
  TMultiOb& m = AddMonster(2, {0, 0, -5}); // player at bearing 0
  // Any number of turns is taken out, not just one: 3605 loses ten and -710 gains two.
  struct {
    double Heading, Wrapped;
  } cases[] = {{725, 5}, {3605, 5}, {-355, 5}, {-360, 0}, {-710, 10}};
  // All within ten degrees of the target once wrapped, so none turns.
  for (const auto& c : cases) {
    m.Rotation.Y = c.Heading;
    FacePlayer(m);
    EXPECT_EQ(m.Rotation.Y, c.Wrapped) << c.Heading;
  }
}

TEST_F(MonstersTest, WalksAlongItsHeadingScaledByTheFrame) {
  struct {
    double Heading, TimeFactor, DX, DZ;
  } cases[] = {{0, 1, 0, 0.4}, {90, 2, 0.8, 0}, {180, 0.5, 0, -0.2}, {270, 1, -0.4, 0}};
  for (const auto& c : cases) {
    // This monster is in no map and starts at the origin, so its position afterwards is the step
    // itself.
    TMultiOb m;
    m.Rotation.Y = c.Heading;
    TimeFactor = c.TimeFactor;
    MoveMonster(m);
    EXPECT_DOUBLE_EQ(m.Position.X, c.DX) << c.Heading;
    EXPECT_DOUBLE_EQ(m.Position.Z, c.DZ) << c.Heading;
  }
}

TEST_F(MonstersTest, CrowdedChasersScatter) {
  struct {
    const char* What;
    double Apart, Height;
    int32_t StateA, StateB;
    bool NewA, NewB;
  } cases[] = {
      {"same spot", 0, 0, 1, 1, true, true},
      {"0.19 apart", 0.19, 0, 1, 1, true, true},
      {"0.2 apart", 0.2, 0, 1, 1, false, false},
      {"height ignored", 0, 5, 1, 1, true, true},
      {"only the chaser", 0, 0, 1, 2, true, false},
      {"neither idle nor dead", 0, 0, 0, 3, false, false},
  };
  for (const auto& c : cases) {
    GameMap = std::make_unique<TMap>();
    TMultiOb& a = AddMonster(2, {3, 0, 3}, c.StateA);
    TMultiOb& b = AddMonster(0, {3 + c.Apart, c.Height, 3}, c.StateB);
    // Draws are whole degrees, so 0.25 can only survive where nothing was drawn.
    a.Rotation.Y = b.Rotation.Y = 0.25;
    SeparateMonsters();
    for (auto [m, fresh] : {std::pair{&a, c.NewA}, std::pair{&b, c.NewB}}) {
      if (fresh) {
        EXPECT_EQ(m->Rotation.Y, std::floor(m->Rotation.Y)) << c.What;
        EXPECT_GE(m->Rotation.Y, 0) << c.What;
        EXPECT_LT(m->Rotation.Y, 360) << c.What;
      } else {
        EXPECT_EQ(m->Rotation.Y, 0.25) << c.What;
      }
    }
  }
}

TEST_F(MonstersTest, EachCloseChaserKeepsTheLastOfItsTwoDraws) {
  TMultiOb& a = AddMonster(2, {3, 0, 3}, 1);
  TMultiOb& b = AddMonster(2, {3, 0, 3.1}, 1);
  SeedRandom(99);
  // Plays the four draws ahead from the same seed. b takes draws[0] and a takes draws[1], then the
  // second pair overwrites them with draws[3] and draws[2], so the number and order of draws both
  // matter.
  int32_t draws[4];
  for (int32_t& d : draws) d = Random(360);
  SeedRandom(99);
  SeparateMonsters();
  // Pair (a, b): b then a draw; pair (b, a): a then b.
  EXPECT_EQ(a.Rotation.Y, draws[2]);
  EXPECT_EQ(b.Rotation.Y, draws[3]);
}

TEST_F(MonstersTest, CameraYawMovesByOneTurnAtMost) {
  struct {
    // One turn is added or taken away, so 800 ends at 440, still out of range. Exactly 360 stays
    // as it is.
    double Yaw, Wrapped;
  } cases[] = {{370, 10}, {-10, 350}, {800, 440}, {-400, -40}, {360, 360}, {0, 0}, {180, 180}};
  for (const auto& c : cases) {
    CameraYaw = c.Yaw;
    UpdateMonsters();
    EXPECT_EQ(CameraYaw, c.Wrapped) << c.Yaw;
  }
}

TEST_F(MonstersTest, NothingHappensWhileThePlayerIsDead) {
  PlayerDead = true;
  CameraYaw = 370;
  TMultiOb& m = AddMonster(2, {0, 0, 0.5});
  // A chaser on the same spot would make the scattering draw new headings if it still ran.
  AddMonster(2, {0, 0, 0.5}, 1);
  UpdateMonsters();
  EXPECT_EQ(CameraYaw, 370);
  EXPECT_EQ(m.State, 0);
  EXPECT_EQ(m.Position.Z, 0.5);
  EXPECT_EQ(GameMap->Monsters[1]->Rotation.Y, 0);
}
} // namespace

// The cell search finds the same close pairs as the loop over every pair, in
// the same order: every heading and the random sequence after it come out bit
// for bit the same, on crowds, on monsters at cell edges and exactly the crowd
// distance apart, on stacks at one spot, and on positions far out or not
// finite.
TEST_F(MonstersTest, CellSearchScattersExactlyLikeThePairLoop) {
  struct TCrowd {
    const char* What;
    std::function<TGLVectord3(int)> At;
    int Count;
  };
  // Seeding from the index makes each position depend on i alone, so both modes build the same
  // crowd. A spread of 6 gives values from -3 up to but not including 3.
  const auto jitter = [](int i, double spread) {
    SeedRandom(static_cast<uint32_t>(i) * 7919u + 1);
    return (Random(1000000) / 1e6 - 0.5) * spread;
  };
  const TCrowd crowds[] = {
      {"a dense crowd", [&](int i) { return TGLVectord3{jitter(i, 6), 0, jitter(i + 50000, 6)}; }, 1500},
      {"a sparse field", [&](int i) { return TGLVectord3{jitter(i, 100), 0, jitter(i + 50000, 100)}; }, 1500},
      {"on cell edges, 0.2 and a hair apart",
       [](int i) {
         const double edge = (i / 4) * 0.25, off[] = {0, 0.2, std::nextafter(0.2, 0), -0.1999999999999};
         return TGLVectord3{edge + off[i % 4], 0, -edge + off[(i + 1) % 4]};
       },
       400},
      {"stacks at a few spots", [](int i) { return TGLVectord3{(i % 5) * 0.15, i * 0.01, 2}; }, 120},
      {"far out and not finite",
       [](int i) {
         // The two indices run through all 64 pairs of values, and 128 monsters put two on each.
         // Equal finite positions are close, but infinity minus infinity is not a number and must
         // not count as close.
         const double far[] = {1e300, -1e300, INFINITY, -INFINITY, NAN, 4.611686018427388e18, 1e15, 1e15 + 0.125};
         return TGLVectord3{far[i % 8], 0, far[(i / 8) % 8]};
       },
       128},
  };
  for (const TCrowd& crowd : crowds) {
    std::vector<double> headings[2];
    int32_t drawAfter[2] = {};
    for (int mode = 0; mode < 2; ++mode) {
      GameMap = std::make_unique<TMap>();
      for (int i = 0; i < crowd.Count; ++i) AddMonster(i % 3, crowd.At(i), i % 4 == 3 ? 0 : 1).Rotation.Y = 0.5;
      // An empty slot in the middle, which both searches have to step over.
      GameMap->Monsters.insert(GameMap->Monsters.begin() + crowd.Count / 2, nullptr);
      UseSpatialIndex = mode == 1;
      // Must follow the building of the crowd, since jitter reseeds the same generator.
      SeedRandom(4242);
      SeparateMonsters();
      UseSpatialIndex = true;
      // The next draw differs if the two modes used up different amounts of the random sequence,
      // even where the headings agree.
      drawAfter[mode] = Random(1 << 30);
      for (const auto& m : GameMap->Monsters)
        if (m) headings[mode].push_back(m->Rotation.Y);
    }
    // Had the scattering drawn nothing, this first draw from the seed would equal drawAfter[0] and
    // the comparison would prove nothing.
    SeedRandom(4242);
    EXPECT_NE(drawAfter[0], Random(1 << 30)) << crowd.What << ": nothing was drawn";
    EXPECT_EQ(drawAfter[1], drawAfter[0]) << crowd.What;
    ASSERT_EQ(headings[1].size(), headings[0].size());
    for (size_t i = 0; i < headings[0].size(); ++i)
      ASSERT_EQ(std::bit_cast<uint64_t>(headings[1][i]), std::bit_cast<uint64_t>(headings[0][i]))
          << crowd.What << ", monster " << i;
  }
}
