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

// The probes of one face from (Ox, Oz): along the normal, then against it
// (negated in place between the passes). OnPush runs once per push, after the
// actor has been moved.
template <class TOnPush>
void ProbeFace(const TGLVectord3& V0, const TGLVectord3& V1, const TGLVectord3& V2, double Nx, double Nz,
               double Ox, double Oz, double FeetY, const double* ProbeHeights, int ProbeCount, double& X,
               double& Z, TOnPush& OnPush) {
  for (int pass = 0; pass < 2; ++pass) {
    TGLVectord3 dir{Nx, 0, Nz};
    for (int k = 0; k < ProbeCount; ++k) {
      double t = RayHitsTriangle(V0, V1, V2, {Ox, FeetY + ProbeHeights[k], Oz}, dir);
      if (!Counts(t)) continue;
      double p = (Reach - t) / std::sqrt(Nx * Nx + Nz * Nz);
      X -= p * Nx;
      Z -= p * Nz;
      OnPush();
      break;
    }
    Nx = -Nx;
    Nz = -Nz;
  }
}

// The wall test of one actor. Every face is probed from where the actor stood
// when its step began, so the pushes of several faces add up; a push depends
// on the faces before it, so faces are taken in piece and face order both
// through the index and in the full scan.
template <class TOnPush>
void PushFromWalls(double& X, double& Z, double FeetY, const double* ProbeHeights, int ProbeCount,
                   TOnPush OnPush) {
  const double Ox = X, Oz = Z;
  if (const TSpatialIndex* index = ActiveSpatialIndex();
      index && IndexablePoint(Ox) && IndexablePoint(Oz) && IndexablePoint(FeetY)) {
    index->Walls.ForEachCandidate(Ox, Oz, [&](uint32_t id) {
      const TWallFace& f = index->WallFaces[id];
      ProbeFace(f.V0, f.V1, f.V2, f.Nx, f.Nz, Ox, Oz, FeetY, ProbeHeights, ProbeCount, X, Z, OnPush);
    });
    return;
  }
  if (!GameMap) return;
  for (const auto& piece : GameMap->Objects) {
    if (!piece || piece->PieceKind != WallPiece) continue;
    for (const TFace& face : piece->Faces) {
      TGLVectord3 V0, V1, V2;
      double Nx, Nz;
      // Horizontal and degenerate faces have no horizontal normal and never push.
      if (!GetFaceCorners(*piece, face, V0, V1, V2) || !WallFaceNormal(V0, V1, V2, Nx, Nz)) continue;
      ProbeFace(V0, V1, V2, Nx, Nz, Ox, Oz, FeetY, ProbeHeights, ProbeCount, X, Z, OnPush);
    }
  }
}
} // namespace

void PushPlayerFromWalls() {
  static const double heights[] = {PlayerKnee, PlayerHead};
  PushFromWalls(PlayerX, PlayerZ, PlayerY, heights, 2, [] { IsMoving = false; });
}

void UpdateMonsterPhysics() {
  if (!GameMap) return;
  static const double heights[] = {MonsterProbe};
  // Every monster, whatever its kind or state: the dead are pushed and fall too.
  for (const auto& m : GameMap->Monsters) {
    if (!m) continue;
    TMultiOb& M = *m;
    PushFromWalls(M.Position.X, M.Position.Z, M.Position.Y, heights, 1,
                  [&M] { M.Rotation.Y = (M.Rotation.Y + 150) + Random(60); });
    UpdateMonsterHeight(M);
  }
}

void UpdatePhysics() {
  PushPlayerFromWalls();
  UpdatePlayerHeight();
  UpdateMonsterPhysics();
}
