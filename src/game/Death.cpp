// Death stops mouse look, the controls and the monsters (each checks
// PlayerDead); physics, animation, pending shots and gores keep running.
#include "game/Death.h"

#include "state/GameState.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr uint32_t DeathFlashMs = 5000;
}

void CheckPlayerDeath() {
  if (PlayerHealth > 0 || PlayerDead) return;
  PlayerDead = true;
  PlayerHealth = 0;
  DamageFlashUntil = static_cast<int32_t>(GetTickCount() + DeathFlashMs);
  if (!GameMap) return;
  // Killed monsters too: they leave their dying pose for the idle loop but
  // keep Health 0, so they still cannot be hit.
  for (const auto& m : GameMap->Monsters) {
    if (!m) continue;
    m->State = MonsterIdle;
    m->AnimStart = static_cast<int32_t>(GetTickCount());
  }
}
