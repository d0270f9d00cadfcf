// The weapon strikes once per trigger pull, five animation frames after the
// click, against every living monster within reach and in a narrow cone in
// front of the view. Gores live for a fixed time and are removed one a frame.
#include "game/Combat.h"

#include <cmath>
#include <memory>

#include "state/GameState.h"
#include "game/Death.h"
#include "game/Geometry.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr int32_t ShotDelayFrames = 5;
constexpr double Reach = 1.0;
constexpr int32_t HitGoreLife = 410, KillGoreLife = 528;

// Brings a whole number of degrees into 0 .. 359. For whole numbers the
// remainder equals stepping by 360, without a loop over absurd values.
double WrapWholeDegrees(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  return a;
}
} // namespace

void SpawnGore(TGLVectord3 Position, int32_t Kind) {
  if (!GameMap) return;
  auto& gores = GameMap->Gores;
  // There are only so many impostor targets: the oldest gore gives way, so
  // the newest hit always shows.
  while (gores.size() >= static_cast<size_t>(MaxGores)) gores.erase(gores.begin());
  auto gore = std::make_unique<TMultiOb>();
  gore->Position = Position;
  gore->AnimStart = static_cast<int32_t>(GetTickCount());
  gore->Rotation.Y = Random(360);
  gore->Kind = Kind;
  gores.push_back(std::move(gore));
}

void ResolveShot() {
  if (!ShotPending) return;
  int32_t c = TickDiff(GetTickCount(), static_cast<uint32_t>(GunAnimStart)) / MsPerFrame;
  if (c < ShotDelayFrames) return;
  ShotPending = false;
  if (!GameMap) return;

  // Every monster is tested: the shot does not stop at the first hit. The aim
  // is the view at the moment of resolution, not of the click.
  for (const auto& m : GameMap->Monsters) {
    if (!m || m->Health <= 0) continue;
    TMultiOb& M = *m;
    double dx = M.Position.X - PlayerX, dz = M.Position.Z - PlayerZ;
    double d = std::sqrt(dx * dx + dz * dz);
    if (!(d < Reach)) continue;
    // Rounded before the wrap; 180 is straight ahead.
    double a = WrapWholeDegrees(std::nearbyint(VectorAngle(dx, dz) - CameraYaw));
    if (!(a > 170 && a < 190)) continue;

    M.Health = M.Health - 10 - Random(10);
    SpawnGore(M.Position, HitGore);
    if (M.Health <= 0) {
      SpawnGore(M.Position, KillGore);
      M.State = MonsterDead;
      M.AnimStart = static_cast<int32_t>(GetTickCount());
      M.Health = 0;
    }
  }
}

void ExpireGores() {
  if (!GameMap) return;
  auto& gores = GameMap->Gores;
  // Only the last expired gore in list order goes this frame; the others
  // follow on later frames.
  size_t expired = gores.size();
  for (size_t i = 0; i < gores.size(); ++i) {
    if (!gores[i]) continue;
    const TMultiOb& g = *gores[i];
    int32_t age = TickDiff(GetTickCount(), static_cast<uint32_t>(g.AnimStart));
    if ((age > HitGoreLife && g.Kind == HitGore) || (age > KillGoreLife && g.Kind == KillGore))
      expired = i;
  }
  if (expired < gores.size()) gores.erase(gores.begin() + static_cast<std::ptrdiff_t>(expired));
}

void UpdateCombat() {
  CheckPlayerDeath();
  ResolveShot();
  ExpireGores();
}
