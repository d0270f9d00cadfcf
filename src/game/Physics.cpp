// Wall collision is horizontal only: an actor is held 0.2 from the plane of
// every wall face that a short probe along the face's horizontal normal (both
// ways) reaches.
#include "game/Physics.h"

#include <cmath>

#include "app/GameState.h"
#include "game/Geometry.h"
#include "game/Jumping.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr int32_t WallPiece = 2;
constexpr double Reach = 0.2;
constexpr double PlayerKnee = 0.2, PlayerHead = 1.0;
constexpr double MonsterProbe = 0.2;

bool Counts(double t) { return t > 0 && t <= Reach; }

// The wall test of one actor. Every face is probed from where the actor stood
// when its step began, so the pushes of several faces add up. OnPush runs once
// per push, after the actor has been moved.
template <class TOnPush>
void PushFromWalls(double& X, double& Z, double FeetY, const double* ProbeHeights, int ProbeCount,
                   TOnPush OnPush) {
  if (!GameMap) return;
  const double Ox = X, Oz = Z;
  for (const auto& piece : GameMap->Objects) {
    if (!piece || piece->PieceKind != WallPiece) continue;
    for (const TFace& face : piece->Faces) {
      TGLVectord3 V0, V1, V2;
      if (!GetFaceCorners(*piece, face, V0, V1, V2)) continue;
      TGLVectord3 E1{V1.X - V0.X, V1.Y - V0.Y, V1.Z - V0.Z};
      TGLVectord3 E2{V2.X - V0.X, V2.Y - V0.Y, V2.Z - V0.Z};
      double Nx = E1.Y * E2.Z - E1.Z * E2.Y;
      double Nz = E1.X * E2.Y - E1.Y * E2.X;
      double L = std::sqrt(Nx * Nx + Nz * Nz);
      // Horizontal and degenerate faces have no horizontal normal and never push.
      if (!(L > 0) || !std::isfinite(L)) continue;
      double inv = 1 / L;
      Nx = Nx * inv;
      Nz = Nz * inv;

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
