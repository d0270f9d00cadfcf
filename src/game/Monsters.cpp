// The monster state machine (idle, chasing, attacking; dead is set by
// the shot and skipped here). The bite itself is dealt by the attack
// animation, in step with its cycle.
#include "game/Monsters.h"

#include <cmath>

#include "state/GameState.h"
#include "game/Geometry.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr double NoticeDistance = 7;
constexpr double AttackDistance = 1;
constexpr double GiveUpDistance = 20;
constexpr double TurnTolerance = 10;
constexpr double WalkPerFrame = 0.4;
constexpr double CrowdDistance = 0.2;

void Enter(TMultiOb& M, int32_t state) {
  M.State = state;
  M.AnimStart = static_cast<int32_t>(GetTickCount());
}
} // namespace

void UpdateMonsters() {
  if (PlayerDead) return;
  // One step each way only: mouse look sets the yaw afresh every frame.
  if (CameraYaw > 360) CameraYaw -= 360;
  if (CameraYaw < 0) CameraYaw += 360;
  UpdateMonsterStates();
  SeparateMonsters();
}

void UpdateMonsterStates() {
  if (!GameMap) return;
  for (const auto& m : GameMap->Monsters) {
    if (!m || m->Kind != HunterKind || m->State == MonsterDead) continue;
    TMultiOb& M = *m;

    // Measured once, before the monster moves; the height difference counts.
    double dx = M.Position.X - PlayerX, dz = M.Position.Z - PlayerZ, dy = M.Position.Y - PlayerY;
    double horizontal = std::sqrt(dx * dx + dz * dz);
    double D = std::sqrt(dy * dy + horizontal * horizontal);

    // The three steps run in order, so one frame can go from idle to attacking.
    if (M.State == MonsterIdle && D < NoticeDistance) Enter(M, MonsterChasing);
    if (M.State == MonsterChasing) {
      FacePlayer(M);
      MoveMonster(M);
      if (D <= AttackDistance)
        Enter(M, MonsterAttacking);
      else if (D > GiveUpDistance)
        Enter(M, MonsterIdle);
    }
    if (M.State == MonsterAttacking) {
      FacePlayer(M);
      if (D > AttackDistance) Enter(M, MonsterChasing);
    }
  }
}

void FacePlayer(TMultiOb& Monster) {
  double target = WrapDegrees(VectorAngle(PlayerX - Monster.Position.X, PlayerZ - Monster.Position.Z));
  double& heading = Monster.Rotation.Y;
  heading = WrapDegrees(heading);

  // One frame in three the monster does not turn at all.
  if (Random(3) == 0) return;
  // Plain comparison in 0 .. 360: the shorter way round is not sought.
  if (target > heading + TurnTolerance)
    heading = heading + Random(50) * TimeFactor;
  else if (target < heading - TurnTolerance)
    heading = heading - Random(50) * TimeFactor;
}

void MoveMonster(TMultiOb& Monster) {
  TGLVectord2 h = HeadingVector(Monster.Rotation.Y);
  double f = TimeFactor * WalkPerFrame;
  Monster.Position.X = Monster.Position.X + h.V * f;
  Monster.Position.Z = Monster.Position.Z + h.U * f;
  // The physics step checks this walk against the walls, in parts if long.
  Monster.WalkX = h.V * f;
  Monster.WalkZ = h.U * f;
}

void SeparateMonsters() {
  if (!GameMap) return;
  const auto& list = GameMap->Monsters;
  // Every ordered pair, so each close pair is visited twice and a chasing
  // member draws two headings, the last of which counts.
  for (const auto& a : list) {
    if (!a) continue;
    for (const auto& b : list) {
      if (!b || b == a) continue;
      double dx = b->Position.X - a->Position.X, dz = b->Position.Z - a->Position.Z;
      if (!(std::sqrt(dx * dx + dz * dz) < CrowdDistance)) continue;
      if (b->State == MonsterChasing) b->Rotation.Y = Random(360);
      if (a->State == MonsterChasing) a->Rotation.Y = Random(360);
    }
  }
}
