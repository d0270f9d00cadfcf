// The weapon bob's step. Tick differences are taken modulo 2^32 so that the
// cycle survives the wrap of the tick counter.
#include "game/WeaponBob.h"

#include "state/GameState.h"
#include "platform/Platform.h"

void UpdateWeaponBob() {
  if (!IsMoving) return;
  const uint32_t now = GetTickCount();
  if (TickDiffUnsigned(now, static_cast<uint32_t>(BobCycleStart)) > 500) BobCycleStart = static_cast<int32_t>(now);
  // A second reading of the clock, as the drawing has always taken it.
  double d = static_cast<double>(TickDiffUnsigned(GetTickCount(), static_cast<uint32_t>(BobCycleStart)));
  if (d > 250) d = 500 - d;
  BobOffset = -(d / 3);
}
