// Wall collision is horizontal only: an actor is held 0.2 from the plane of
// every wall face that a short probe along the face's horizontal normal (both
// ways) reaches.
#include "game/Physics.h"

#include <cmath>

#include "state/GameState.h"
#include "game/Geometry.h"
#include "game/Jumping.h"
#include "game/SpatialIndex.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr double Reach = 0.2;
constexpr double PlayerKnee = 0.2, PlayerHead = 1.0;
constexpr double MonsterProbe = 0.2;

bool Counts(double t) { return t > 0 && t <= Reach; }

// Where an actor's wall test probes from: its place when the step began and
// the heights of its rays above the feet (the first that counts is used).
struct TWallProbe {
  double Ox, Oz, FeetY;
  const double* Heights;
  int HeightCount;
};

// The probes of one face: along its normal, then against it. OnPush runs
// once per push, after the actor at (X, Z) has been moved.
template <class TOnPush>
void ProbeFace(const TWallFace& f, const TWallProbe& probe, double& X, double& Z, TOnPush& OnPush) {
  double Nx = f.Nx, Nz = f.Nz;
  for (int pass = 0; pass < 2; ++pass) {
    TGLVectord3 dir{Nx, 0, Nz};
    for (int k = 0; k < probe.HeightCount; ++k) {
      double t = RayHitsTriangle(f.V0, f.V1, f.V2, {probe.Ox, probe.FeetY + probe.Heights[k], probe.Oz}, dir);
      if (!Counts(t)) continue;
      double p = (Reach - t) / std::sqrt(Nx * Nx + Nz * Nz);
      X -= p * Nx;
      Z -= p * Nz;
      OnPush();
      break;
    }
    // The direction is negated in place between the passes.
    Nx = -Nx;
    Nz = -Nz;
  }
}

// The wall test of one actor. Every face is probed from where the actor stood
// when its step began, so the pushes of several faces add up; a push depends
// on the faces before it, so faces are taken in piece and face order.
template <class TOnPush>
void PushFromWalls(double& X, double& Z, double FeetY, const double* ProbeHeights, int ProbeCount,
                   TOnPush OnPush) {
  const TWallProbe probe{X, Z, FeetY, ProbeHeights, ProbeCount};
  ForEachWallFace(probe.Ox, probe.Oz, FeetY,
                  [&](const TWallFace& f) { ProbeFace(f, probe, X, Z, OnPush); });
}
} // namespace

void PushPlayerFromWalls() {
  static const double heights[] = {PlayerKnee, PlayerHead};
  PushFromWalls(PlayerX, PlayerZ, PlayerY, heights, 2, [] { IsMoving = false; });
}

int WalkSteps(double WalkX, double WalkZ) {
  const double length = std::sqrt(WalkX * WalkX + WalkZ * WalkZ);
  // A walk that is not a number left the position undefined already.
  if (length <= MaxWalkStep || !std::isfinite(length)) return 1;
  if (length > MaxWalkStep * MaxWalkSteps) return MaxWalkSteps;
  return static_cast<int>(std::ceil(length / MaxWalkStep));
}

namespace {
// The height clock of part k of n of this frame: each part ends its share of
// the frame's time later, the last one at the system tick itself.
uint32_t PartLag(int k, int n) {
  const double frameMs = TimeFactor * 130.0; // TimeFactor counts 0.13 s
  if (!(frameMs > 0)) return 0;
  const double lag = std::nearbyint(frameMs * (n - k) / n);
  return lag < 4.0e9 ? static_cast<uint32_t>(lag) : 4000000000u;
}

// Walks a long walk again in parts. (X, Z) is where the single step put the
// actor, (WalkX, WalkZ) how far it came; it is taken back to where it stood
// and moved in WalkSteps equal parts, Settle (wall push and height step)
// running after each, on a height clock that reaches the frame's time with
// the last part. Where no wall pushes, the actor ends exactly where the
// single step put it. Settle returns true when it has turned the rest of the
// walk (StepX, StepZ) into another direction.
template <class TSettle>
void WalkInParts(double& X, double& Z, double WalkX, double WalkZ, TSettle Settle) {
  const int n = WalkSteps(WalkX, WalkZ);
  const double endX = X, endZ = Z;
  const double fromX = X - WalkX, fromZ = Z - WalkZ;
  // A walk longer than one frame may carry is cut to that length.
  const double length = std::sqrt(WalkX * WalkX + WalkZ * WalkZ);
  const double longest = MaxWalkStep * MaxWalkSteps;
  const bool cut = length > longest;
  const double scale = cut ? longest / length / n : 1.0 / n;
  double stepX = WalkX * scale, stepZ = WalkZ * scale;

  double pushX = 0, pushZ = 0; // what the walls have added so far
  bool straight = true;        // still on the walk as planned
  for (int k = 1; k <= n; ++k) {
    if (!straight) {
      X += stepX;
      Z += stepZ;
    } else if (k == n && !cut) {
      X = endX + pushX;
      Z = endZ + pushZ;
    } else {
      X = fromX + stepX * k + pushX;
      Z = fromZ + stepZ * k + pushZ;
    }
    const double beforeX = X, beforeZ = Z;
    SetHeightClockLag(PartLag(k, n));
    if (Settle(stepX, stepZ)) straight = false;
    pushX += X - beforeX;
    pushZ += Z - beforeZ;
  }
  SetHeightClockLag(0);
}

// The player's wall push and height for this frame. A walk the push can hold
// takes one step, exactly as it always has; a longer one is walked again in
// parts, each pushed out of the walls and set on its floor before the next,
// so that neither a face nor a tread is stepped over.
void PlayerPhysics() {
  if (WalkSteps(PlayerWalkX, PlayerWalkZ) == 1) {
    PushPlayerFromWalls();
    UpdatePlayerHeight();
  } else {
    WalkInParts(PlayerX, PlayerZ, PlayerWalkX, PlayerWalkZ, [](double&, double&) {
      PushPlayerFromWalls();
      UpdatePlayerHeight();
      return false;
    });
  }
  PlayerWalkX = PlayerWalkZ = 0;
}

void MonsterPhysics(TMultiOb& M) {
  static const double heights[] = {MonsterProbe};
  auto turnAway = [&M] { M.Rotation.Y = (M.Rotation.Y + 150) + Random(60); };
  if (WalkSteps(M.WalkX, M.WalkZ) == 1) {
    PushFromWalls(M.Position.X, M.Position.Z, M.Position.Y, heights, 1, turnAway);
    UpdateMonsterHeight(M);
  } else {
    WalkInParts(M.Position.X, M.Position.Z, M.WalkX, M.WalkZ, [&](double& stepX, double& stepZ) {
      const double heading = M.Rotation.Y;
      PushFromWalls(M.Position.X, M.Position.Z, M.Position.Y, heights, 1, turnAway);
      UpdateMonsterHeight(M);
      if (M.Rotation.Y == heading) return false;
      // Turned away by a wall, it walks the rest of the frame on its new
      // heading, as it would in the frames that follow.
      const double stepLength = std::sqrt(stepX * stepX + stepZ * stepZ);
      const TGLVectord2 h = HeadingVector(M.Rotation.Y);
      stepX = h.V * stepLength;
      stepZ = h.U * stepLength;
      return true;
    });
  }
  M.WalkX = M.WalkZ = 0;
}
} // namespace

void UpdateMonsterPhysics() {
  if (!GameMap) return;
  // Every monster, whatever its kind or state: the dead are pushed and fall too.
  for (const auto& m : GameMap->Monsters)
    if (m) MonsterPhysics(*m);
}

void UpdatePhysics() {
  PlayerPhysics();
  UpdateMonsterPhysics();
}
