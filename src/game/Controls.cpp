// Walking and the fire key. The speed ramps change per frame, not per unit of
// time; only the step length follows TimeFactor.
#include "game/Controls.h"

#include "state/GameState.h"
#include "game/Geometry.h"
#include "platform/Platform.h"

namespace {
constexpr double RampStart = 0.1;
constexpr double RampFactor = 1.2;
constexpr double WalkStep = 0.6;

// A held key: a speed at rest starts the ramp, a speed below full grows. The
// growth may overshoot 1; the movement pass limits it.
void RampUp(double& speed) {
  if (speed == 0)
    speed = RampStart;
  else if (speed < 1)
    speed *= RampFactor;
}

// One direction of the movement pass. A speed that has glided below the
// start of the ramp neither moves nor decays, and keeps its value for the
// next press.
void MoveAlong(double& speed, bool held, double dx, double dz, double step) {
  if (!(speed >= RampStart)) return;
  if (!held) speed /= RampFactor;
  if (speed > 1) speed = 1;
  PlayerX += (dx * step) * speed;
  PlayerZ += (dz * step) * speed;
}
} // namespace

// The keys are read by their actions' codes (platform/KeyBindings.h): VK_W
// is forward, whichever key the player bound it to.
void WalkPlayer() {
  IsMoving = false;
  bool heldLeft = false, heldRight = false, heldForward = false, heldBack = false;
  TGLVectord2 h = HeadingVector(CameraYaw);
  double C = h.U, S = h.V;

  struct TKeyRamp {
    int Key;
    double& Speed;
    bool& Held;
  };
  for (TKeyRamp k : {TKeyRamp{VK_A, SpeedLeft, heldLeft}, TKeyRamp{VK_D, SpeedRight, heldRight},
                     TKeyRamp{VK_W, SpeedForward, heldForward}, TKeyRamp{VK_S, SpeedBack, heldBack}}) {
    if (!IsKeyHeld(k.Key)) continue;
    IsMoving = true;
    RampUp(k.Speed);
    k.Held = true;
  }

  double step = IsKeyHeld(VK_SHIFT) ? TimeFactor : TimeFactor * WalkStep;

  // The view looks along (-S, -C); its left side is (-C, S).
  const double fromX = PlayerX, fromZ = PlayerZ;
  MoveAlong(SpeedForward, heldForward, -S, -C, step);
  MoveAlong(SpeedLeft, heldLeft, -C, S, step);
  MoveAlong(SpeedRight, heldRight, C, -S, step);
  MoveAlong(SpeedBack, heldBack, S, C, step);
  // The physics step checks this walk against the walls, in parts if long.
  PlayerWalkX = PlayerX - fromX;
  PlayerWalkZ = PlayerZ - fromZ;
}

void CheckFireKey() {
  if (!IsKeyHeld(VK_LBUTTON) || GunState != GunIdle) return;
  GunState = GunFiring;
  GunAnimStart = static_cast<int32_t>(GetTickCount());
  ShotPending = true;
}

void PlayerControls() {
  if (PlayerDead) return;
  WalkPlayer();
  CheckFireKey();
}
