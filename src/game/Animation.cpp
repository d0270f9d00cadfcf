// Whole model frames at one per 33 ms of TickNow, counted from a per-object
// start tick; nothing is interpolated. A start tick of 0 means "not started"
// and is replaced by TickNow on the first update. A restart moves the start
// to TickNow before the frame is stored, so the update that wraps a cycle
// shows the cycle's first frame.
#include "game/Animation.h"

#include <algorithm>
#include <limits>

#include "state/GameState.h"
#include "platform/Platform.h"
#include "world/Definitions.h"
#include "world/MultiOb.h"

namespace {

int32_t ElapsedFrames(int32_t& start) {
  if (start == 0) start = TickNow;
  return TickDiff(static_cast<uint32_t>(TickNow), static_cast<uint32_t>(start)) / MsPerFrame;
}

void Restart(int32_t& start, int32_t& c) {
  start = TickNow;
  c = 0;
}

// A looping range: restart at Length frames, show First + c.
void Loop(TMultiOb& M, int32_t& c, int32_t length, int32_t first) {
  if (c >= length) Restart(M.AnimStart, c);
  M.Frame = first + c;
}

void Bite() {
  int64_t health = static_cast<int64_t>(PlayerHealth) - 5 - Random(5);
  PlayerHealth = static_cast<int32_t>(std::max<int64_t>(health, std::numeric_limits<int32_t>::min()));
  uint32_t until = GetTickCount() + 100u + static_cast<uint32_t>(Random(400));
  DamageFlashUntil = static_cast<int32_t>(until);
}

struct TLoopRow {
  int32_t Kind, State, Length, First;
};

// Looping rows; a kind and state without a row keeps its frame.
constexpr TLoopRow MonsterLoops[] = {
    {0, MonsterIdle, 40, 0},
    {1, MonsterIdle, 60, 0},      {1, MonsterChasing, 20, 61}, {1, MonsterAttacking, 17, 82},
    {2, MonsterIdle, 50, 0},      {2, MonsterChasing, 16, 51}, {2, MonsterAttacking, 16, 68},
};

constexpr int32_t DyingFirst = 85, DyingFrames = 12;
} // namespace

void AnimateMonsters(int32_t Kind) {
  if (!GameMap) return;
  for (const auto& m : GameMap->Monsters) {
    if (!m || m->Kind != Kind) continue;
    TMultiOb& M = *m;
    int32_t c = ElapsedFrames(M.AnimStart);

    if (Kind == HunterKind && M.State == MonsterDead) {
      // Played once, then the last pose is held for good.
      M.Frame = DyingFirst + std::min(c, DyingFrames);
      continue;
    }
    for (const TLoopRow& row : MonsterLoops) {
      if (row.Kind != Kind || row.State != M.State) continue;
      // The attack's bite lands each time its cycle restarts.
      if (Kind == HunterKind && M.State == MonsterAttacking && c >= row.Length) Bite();
      Loop(M, c, row.Length, row.First);
      break;
    }
  }
}

void AnimatePlants() {
  if (!GameMap) return;
  // AnimLength 0 (an unknown kind) restarts on every update: always frame 0.
  for (const auto& p : GameMap->Plants) {
    if (!p) continue;
    int32_t c = ElapsedFrames(p->AnimStart);
    Loop(*p, c, p->AnimLength, 0);
  }
}

void AnimateGores() {
  if (!GameMap) return;
  // No wrap: gores are removed before they run out of frames.
  for (const auto& g : GameMap->Gores) {
    if (!g) continue;
    g->Frame = ElapsedFrames(g->AnimStart);
  }
}

void AnimateGun() {
  int32_t c = ElapsedFrames(GunAnimStart);
  if (GunState == GunIdle) {
    if (c >= 60) Restart(GunAnimStart, c);
    GunFrame = c;
  } else if (GunState == GunFiring) {
    // The update that ends the firing shows frame 60; idle starts next update.
    if (c >= 10) {
      Restart(GunAnimStart, c);
      GunState = GunIdle;
    }
    GunFrame = 60 + c;
  }
}

void AnimateEntities() {
  AnimateMonsters(0);
  AnimateMonsters(1);
  AnimateMonsters(2);
  AnimatePlants();
  AnimateGores();
  AnimateGun();
}
