// The sound observer: where a source is heard (pan by bearing from the view,
// gain by distance), and which effects a change of the game's state between
// two frames calls for, with the cases that are easy to get wrong: a gore in
// a freed gore's storage, a step down that is no landing, walking or running
// told by the pace, ambience from braziers only and the loudest few.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "sound/SoundEvents.h"
#include "state/GameState.h"

namespace {

std::vector<std::string> Names(const TSoundFrame& f) {
  std::vector<std::string> n;
  for (const TSoundEvent& e : f.Events) n.push_back(e.Name);
  return n;
}

std::unique_ptr<TMultiOb> Entity(int32_t kind, double x, double z) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  e->Position = {x, 0, z};
  e->Scale = {1, 1, 1};
  return e;
}

class SoundObserver : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGameState();
    GameMap = std::make_unique<TMap>();
    PlayerHealth = 100;
    TimeFactor = 0.123;
    Observer.Observe(); // takes the first measure
  }
  void TearDown() override { ResetGameState(); }
  TSoundObserver Observer;
};

} // namespace

TEST(SoundPlacement, PanFollowsTheBearingFromTheViewAndGainTheDistance) {
  ResetGameState();
  struct Case {
    double Yaw, X, Y, Z, Pan, Gain;
  };
  // At yaw 0 the view looks along -Z and its right is +X; at yaw 90 it looks
  // along -X and its right is -Z.
  const Case cases[] = {
      {0, 0, 0, -5, 0, 0.5},       {0, -5, 0, 0, -1, 0.5}, {0, 5, 0, 0, 1, 0.5},    {0, 0, 0, 5, 0, 0.5},
      {0, 3, 0, -3, 0.707, 0.552}, {90, 0, 0, -5, 1, 0.5}, {90, 0, 0, 5, -1, 0.5},  {0, 0.5, 0, 0, 0.5, 1},
      {0, 0, 0, 0, 0, 1},          {0, 0, 3, 0, 0, 0.667}, {0, 22, 0, 0, 1, 0.096}, {0, 25, 0, 0, 0, 0},
      {0, 1e308, 0, 1e308, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.Yaw << " at " << c.X << " " << c.Y << " " << c.Z);
    CameraYaw = c.Yaw;
    const TPlacement p = PlaceSound({c.X, c.Y, c.Z});
    EXPECT_DOUBLE_EQ(p.Pan, c.Pan);
    EXPECT_DOUBLE_EQ(p.Gain, c.Gain);
  }
}

TEST_F(SoundObserver, ChangesOfStateCallForTheirEffects) {
  GameMap->Monsters.push_back(Entity(HunterKind, -5, 0));
  Observer.Observe();
  EXPECT_TRUE(Observer.Observe().Events.empty()) << "nothing changed";

  GunState = GunFiring;
  GunAnimStart = 5000;
  GameMap->Monsters[0]->State = MonsterChasing;
  const TSoundFrame f = Observer.Observe();
  EXPECT_EQ(Names(f), (std::vector<std::string>{"shot", "monster_2_notice"}));
  EXPECT_FALSE(f.Events[0].Placed);
  EXPECT_TRUE(f.Events[1].Placed);
  EXPECT_DOUBLE_EQ(f.Events[1].Where.Pan, -1);
  EXPECT_TRUE(Observer.Observe().Events.empty()) << "the gun still firing, the hunter still chasing";

  // Attacking, then each restart of the attack cycle, with the bite's hurt.
  GameMap->Monsters[0]->State = MonsterAttacking;
  EXPECT_EQ(Names(Observer.Observe()), (std::vector<std::string>{"monster_2_attack"}));
  GameMap->Monsters[0]->AnimStart = 6000;
  PlayerHealth = 93;
  EXPECT_EQ(Names(Observer.Observe()), (std::vector<std::string>{"hurt", "monster_2_attack"}));
  PlayerHealth = 0;
  PlayerDead = true;
  EXPECT_EQ(Names(Observer.Observe()), (std::vector<std::string>{"death"}));
}

TEST_F(SoundObserver, AGoreIsKnownByItsStorageAndItsStart) {
  GameMap->Gores.push_back(Entity(HitGore, 1, 1));
  GameMap->Gores.back()->AnimStart = 100;
  EXPECT_EQ(Names(Observer.Observe()), (std::vector<std::string>{"gore_hit"}));
  EXPECT_TRUE(Observer.Observe().Events.empty());
  // The same storage given to a new gore (as after the oldest gives way).
  GameMap->Gores.back()->AnimStart = 200;
  GameMap->Gores.back()->Kind = KillGore;
  EXPECT_EQ(Names(Observer.Observe()), (std::vector<std::string>{"gore_kill"}));
}

TEST_F(SoundObserver, JumpsLandingsAndFallsAreToldApart) {
  struct Case {
    const char* What;
    bool Jump;      // a jump's profile rather than a fall's
    double Drop;    // from the base to the floor landed on
    int32_t Damage; // health lost on landing
    std::vector<std::string> AtStart, AtLanding;
  };
  const std::vector<Case> cases = {
      {"a jump on level ground", true, 0, 0, {"jump"}, {"land"}},
      {"a step down", false, 0.2, 0, {}, {}},
      {"a drop of a unit", false, 1, 0, {}, {"land"}},
      {"a damaging fall", false, 8, 30, {}, {"land_hard", "hurt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    JumpBaseY = PlayerY;
    JumpTable[300] = c.Jump ? PlayerY + 0.9 : PlayerY - 0.5;
    IsJumping = true;
    EXPECT_EQ(Names(Observer.Observe()), c.AtStart);
    IsJumping = false;
    PlayerY -= c.Drop;
    PlayerHealth -= c.Damage;
    EXPECT_EQ(Names(Observer.Observe()), c.AtLanding);
  }
}

TEST_F(SoundObserver, FootstepsFollowTheDistanceWalkedAndThePace) {
  // Walking: 0.6 units of a frame's TimeFactor at full speed; running: 1.
  for (double pace : {0.6, 1.0}) {
    SCOPED_TRACE(pace);
    std::vector<std::string> heard;
    for (int frame = 0; frame < 40; ++frame) {
      PlayerZ -= pace * TimeFactor;
      for (const std::string& n : Names(Observer.Observe())) heard.push_back(n);
    }
    // 40 frames cover 2.95 or 4.92 units: one stride of 1.7 walking, two
    // of 2.3 running.
    EXPECT_EQ(heard,
              (pace < 0.8 ? std::vector<std::string>{"step_walk"} : std::vector<std::string>{"step_run", "step_run"}));
    Observer.Observe(); // standing: the next walk starts afresh
  }
}

TEST_F(SoundObserver, AmbienceComesFromTheNearestBraziersAndTheForge) {
  for (int i = 0; i < MixLoops + 3; ++i) GameMap->Decos.push_back(Entity(BrazierDeco, 2.0 + i, 0));
  GameMap->Decos.push_back(Entity(BrazierDeco + 1, 0.5, 0)); // a heap of bones: silent
  GameMap->Decos[2]->Scale = {1.2, 1.2, 1.2};
  GameMap->Decos.push_back(Entity(BrazierDeco, 40, 0)); // out of hearing
  const TSoundFrame f = Observer.Observe();
  ASSERT_EQ(f.Ambience.size(), static_cast<size_t>(MixLoops));
  for (int i = 0; i < MixLoops; ++i) {
    EXPECT_EQ(f.Ambience[static_cast<size_t>(i)].Id, i);
    EXPECT_EQ(f.Ambience[static_cast<size_t>(i)].Name, i == 2 ? "forge" : "brazier");
  }
}
