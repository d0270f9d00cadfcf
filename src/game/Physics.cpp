// Wall collision is horizontal only: an actor is held 0.2 from the plane of
// every wall face that a short probe along the face's horizontal normal (both
// ways) reaches, and no step takes it through a wall face (docs/gameplay.md).
#include "game/Physics.h"

#include <cmath>

#include "state/GameState.h"
#include "game/FloorQuery.h"
#include "game/Geometry.h"
#include "game/Jumping.h"
#include "game/SpatialIndex.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr double PlayerKnee = 0.2, PlayerHead = 1.0;
constexpr double MonsterProbe = 0.2;
// How near an edge or a corner of a face a way may pass and still meet it.
constexpr double Hair = 1e-9;
// Holds by faces met on the way after the pushes, before an actor that the
// faces would still let through is left where its step began.
constexpr int MaxHolds = 4;
// The ray test's limit below which a probe runs parallel to a face: for a
// probe along a face's horizontal normal, the length of that normal.
constexpr double ParallelLimit = 1e-6;

bool Counts(double t) { return t > 0 && t <= WallReach; }

// Where an actor's wall test probes from: its place when the step began and
// the heights of its rays above the feet (the first that counts is used).
struct TWallProbe {
  double Ox, Oz, FeetY;
  const double* Heights;
  int HeightCount;
  double StepUp; // the highest floor above the feet that the actor steps onto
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
      double p = (WallReach - t) / std::sqrt(Nx * Nx + Nz * Nz);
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

// Where the horizontal way from (Sx, Sz) to (X, Z) at height H passes
// through the face: Along is the share of the way at the face (0 < Along <= 1,
// arriving on the plane counts), Side the sign of the side it came from. An
// edge or a corner of the face counts as the face, within a hair, so that a
// way through a corner shared by two faces passes through one of them.
bool PassesThrough(const TWallFace& f, double Sx, double Sz, double X, double Z, double H, double& Along,
                   double& Side) {
  const TGLVectord3 n = CrossProduct(VectorDifference(f.V1, f.V0), VectorDifference(f.V2, f.V0));
  const double dS = n.X * (Sx - f.V0.X) + n.Y * (H - f.V0.Y) + n.Z * (Sz - f.V0.Z);
  const double dE = n.X * (X - f.V0.X) + n.Y * (H - f.V0.Y) + n.Z * (Z - f.V0.Z);
  // Only a way that begins off the plane has a side it came from.
  if (!(dS != 0) || (dS > 0 ? dE > 0 : dE < 0)) return false;
  // A face the probes take as parallel to them never holds either.
  if (!(std::sqrt(n.X * n.X + n.Z * n.Z) >= ParallelLimit)) return false;
  Along = dS / (dS - dE);
  if (!(Along > 0 && Along <= 1)) return false;
  const TGLVectord3 P{Sx + (X - Sx) * Along, H, Sz + (Z - Sz) * Along};
  // P lies within the triangle when it is on the inner side of each edge.
  const double nLength = std::sqrt(DotProduct(n, n));
  const TGLVectord3* corners[3] = {&f.V0, &f.V1, &f.V2};
  for (int i = 0; i < 3; ++i) {
    const TGLVectord3& A = *corners[i];
    const TGLVectord3& B = *corners[(i + 1) % 3];
    const TGLVectord3 edge = VectorDifference(B, A);
    const double inner = DotProduct(n, CrossProduct(edge, VectorDifference(P, A)));
    if (!(inner >= -Hair * nLength * std::sqrt(DotProduct(edge, edge)))) return false;
  }
  Side = dS > 0 ? 1 : -1;
  return true;
}

// After the pushes: a face that the way from where the step began (Sx, Sz)
// to where the actor now stands passes through holds the actor 0.2 in front
// of it on the side it came from, as a push does. Wall faces hold at the
// probe heights (beside a convex corner neither face's probe reaches, and a
// face below the probes while the feet come down is out of reach, so the
// pushes alone can leave the actor behind a face); floor faces that are not
// level (a slope, a riser) hold just above the height the actor steps up to,
// where the height step would not find them and the actor would walk in
// under them. The face met first on the way holds first; then the way is
// tested again. Where the faces still let the actor through after a few
// holds, it stays where the step began. OnPush runs once per hold.
template <class TOnPush>
void HoldOnItsSide(double Sx, double Sz, double& X, double& Z, const TWallProbe& probe, TOnPush& OnPush) {
  // No way, no face passed through (an actor standing still).
  if (Sx == X && Sz == Z) return;
  for (int hold = 0; hold <= MaxHolds; ++hold) {
    // A copy: the faces of a map without an index are visited in one buffer.
    TWallFace first{};
    bool found = false;
    double firstAlong = 2, firstSide = 0, firstH = 0;
    auto consider = [&](const TWallFace& f, double H) {
      double along, side;
      if (PassesThrough(f, Sx, Sz, X, Z, H, along, side) && along < firstAlong) {
        first = f;
        found = true;
        firstAlong = along;
        firstSide = side;
        firstH = H;
      }
    };
    ForEachWallFaceAlong(Sx, Sz, X, Z, probe.FeetY, [&](const TWallFace& f) {
      for (int k = 0; k < probe.HeightCount; ++k)
        consider(f, probe.FeetY + probe.Heights[k]);
    });
    const double above = probe.FeetY + probe.StepUp + Hair;
    ForEachFloorSideAlong(Sx, Sz, X, Z, [&](const TWallFace& f) { consider(f, above); });
    if (!found) return;
    if (hold == MaxHolds) {
      X = Sx;
      Z = Sz;
      OnPush();
      return;
    }
    // Horizontal distance from the plane along the face's unit normal.
    const TWallFace& f = first;
    const TGLVectord3 n = CrossProduct(VectorDifference(f.V1, f.V0), VectorDifference(f.V2, f.V0));
    const double L = n.X * f.Nx + n.Z * f.Nz; // the length of n's horizontal part
    const double from = (n.X * (X - f.V0.X) + n.Y * (firstH - f.V0.Y) + n.Z * (Z - f.V0.Z)) / L;
    const double move = firstSide * WallReach - from;
    X += move * f.Nx;
    Z += move * f.Nz;
    OnPush();
  }
}

// The wall test of one actor whose step began at (FromX, FromZ). Every face
// is probed from where the actor stood when its wall test began, so the
// pushes of several faces add up; a push depends on the faces before it, so
// faces are taken in piece and face order. Then no face may have been passed
// through.
template <class TOnPush>
void PushFromWalls(double& X, double& Z, double FromX, double FromZ, double FeetY, const double* ProbeHeights,
                   int ProbeCount, double StepUp, TOnPush OnPush) {
  const TWallProbe probe{X, Z, FeetY, ProbeHeights, ProbeCount, StepUp};
  ForEachWallFace(probe.Ox, probe.Oz, FeetY,
                  [&](const TWallFace& f) { ProbeFace(f, probe, X, Z, OnPush); });
  HoldOnItsSide(FromX, FromZ, X, Z, probe, OnPush);
}

const double PlayerProbes[] = {PlayerKnee, PlayerHead};
const double MonsterProbes[] = {MonsterProbe};

void PlayerWallStep(double FromX, double FromZ) {
  PushFromWalls(PlayerX, PlayerZ, FromX, FromZ, PlayerY, PlayerProbes, 2, PlayerStepUp, [] { IsMoving = false; });
}
} // namespace

void PushPlayerFromWalls() { PlayerWallStep(PlayerX - PlayerWalkX, PlayerZ - PlayerWalkZ); }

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
  const double frameMs = TimeFactor * TimeFactorMs;
  if (!(frameMs > 0)) return 0;
  const double lag = std::nearbyint(frameMs * (n - k) / n);
  return lag < 4.0e9 ? static_cast<uint32_t>(lag) : 4000000000u;
}

// Walks a long walk again in parts. (X, Z) is where the single step put the
// actor, (WalkX, WalkZ) how far it came; it is taken back to where it stood
// and moved in WalkSteps equal parts, Settle (wall push and height step)
// running after each, on a height clock that reaches the frame's time with
// the last part. Where no wall pushes, the actor ends exactly where the
// single step put it. Settle gets where the part began and returns true when
// it has turned the rest of the walk (StepX, StepZ) into another direction.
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
  double partX = fromX, partZ = fromZ; // where the part begins
  for (int k = 1; k <= n; ++k) {
    if (k > 1) {
      partX = X;
      partZ = Z;
    }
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
    if (Settle(partX, partZ, stepX, stepZ)) straight = false;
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
    WalkInParts(PlayerX, PlayerZ, PlayerWalkX, PlayerWalkZ, [](double fromX, double fromZ, double&, double&) {
      PlayerWallStep(fromX, fromZ);
      UpdatePlayerHeight();
      return false;
    });
  }
  PlayerWalkX = PlayerWalkZ = 0;
}

void MonsterPhysics(TMultiOb& M) {
  auto turnAway = [&M] { M.Rotation.Y = (M.Rotation.Y + 150) + Random(60); };
  TGLVectord3& P = M.Position;
  if (WalkSteps(M.WalkX, M.WalkZ) == 1) {
    PushFromWalls(P.X, P.Z, P.X - M.WalkX, P.Z - M.WalkZ, P.Y, MonsterProbes, 1, MonsterStepUp, turnAway);
    UpdateMonsterHeight(M);
  } else {
    WalkInParts(P.X, P.Z, M.WalkX, M.WalkZ, [&](double fromX, double fromZ, double& stepX, double& stepZ) {
      const double heading = M.Rotation.Y;
      PushFromWalls(P.X, P.Z, fromX, fromZ, P.Y, MonsterProbes, 1, MonsterStepUp, turnAway);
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
