// Jumps and falls have no velocity integration: each one precomputes its
// heights per millisecond, and every frame looks up the entry for the time
// since it began, taken as an unsigned tick difference so that the wrap of
// the tick counter does not disturb it.
#include "game/Jumping.h"

#include <cmath>
#include <limits>
#include <vector>

#include "state/GameState.h"
#include "game/FloorQuery.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr double PlayerStepDown = 0.1;
constexpr double MonsterStepDown = 0.2;
constexpr double HarmlessDrop = 5;

// The factors are applied in extended precision and the result stored back
// into a double, so the tables come out the same whatever the compiler keeps
// in registers.
double Scaled(double v, long double by) { return static_cast<double>(static_cast<long double>(v) * by); }
double Divided(double v, long double by) { return static_cast<double>(static_cast<long double>(v) / by); }

int32_t SaturatedSub(int32_t value, int64_t amount) {
  int64_t r = static_cast<int64_t>(value) - amount;
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// (drop - 5) x 10 points, halves to even; bounded before the conversion so an
// absurd drop cannot make the conversion undefined.
int64_t FallDamage(double drop) {
  if (!(drop > HarmlessDrop)) return 0;
  double points = std::nearbyint((drop - HarmlessDrop) * 10);
  if (!(points < 1e12)) points = 1e12;
  return static_cast<int64_t>(points);
}

// The floor an actor stands on: the highest floor face or wall top under
// (X, Z) not above ProbeY. A wall's top holds whoever comes down on it, as
// a floor does; otherwise a jump that clears a wall would end inside it. The
// piece is recorded in FloorHitIndex; a wall top counts only where it is
// higher than the floor, so a floor laid on a wall's top keeps its piece.
double StandingHeight(double X, double Z, double ProbeY) {
  const double floor = FloorHeightAt(X, Z, ProbeY);
  int32_t piece = -1;
  const double top = WallTopHeightAt(X, Z, ProbeY, piece);
  if (!(top > floor)) return floor;
  FloorHitIndex = piece;
  return top;
}

uint32_t HeightClockLag = 0;

uint32_t HeightTick() { return GetTickCount() - HeightClockLag; }

// Milliseconds into a jump or fall at the height clock. Only a part of a
// long frame can come before the start (a jump begun by a key-down after the
// previous frame): that counts as its first millisecond.
uint32_t ElapsedSince(uint32_t Start) {
  const uint32_t now = HeightTick();
  if (HeightClockLag != 0 && TickDiff(now, Start) < 0) return 0;
  return TickDiffUnsigned(now, Start);
}
} // namespace

void SetHeightClockLag(uint32_t Lag) { HeightClockLag = Lag; }

void BuildJumpProfile(double* Table, size_t Count, double BaseY) {
  double v = 0.01, h = 0;
  for (size_t i = 0; i < Count; ++i) {
    if (i <= 300) {
      v = Scaled(v, 0.99L);
      h = h + v;
    } else {
      v = Divided(v, 0.993L);
      if (v > MaxDescent) v = MaxDescent;
      h = h - v;
    }
    Table[i] = BaseY + h;
  }
}

void BuildFallProfile(double* Table, size_t Count, double BaseY) {
  double v = 0.001, h = 0;
  for (size_t i = 0; i < Count; ++i) {
    v = Divided(v, 0.993L);
    if (v > MaxDescent) v = MaxDescent;
    h = h - v;
    Table[i] = BaseY + h;
  }
}

const double* FallProfileDrops() {
  // From height 0: 0 + h is h itself, so base + drop i is exactly the entry
  // BuildFallProfile stores for that base.
  static const std::vector<double> drops = [] {
    std::vector<double> d(HeightTableLength);
    BuildFallProfile(d.data(), d.size(), 0.0);
    return d;
  }();
  return drops.data();
}

void StartFall(TMultiOb& Monster, double BaseY) { Monster.FallTable.Start(FallProfileDrops(), BaseY); }

void CheckJumpKey() {
  // Any key-down counts while Space is held, and a dead player still jumps.
  if (!IsKeyHeld(VK_SPACE) || IsJumping) return;
  JumpStartTick = GetTickCount();
  IsJumping = true;
  JumpBaseY = PlayerY;
  BuildJumpProfile(JumpTable.data(), JumpTable.size(), PlayerY);
}

void UpdatePlayerHeight() {
  // Probed from the height before this frame's lookup: a fast fall still finds
  // the floor it passes, and a rising jump can end on a ledge.
  double floor = StandingHeight(PlayerX, PlayerZ, PlayerY + PlayerStepUp);
  PlayerFloorIndex = FloorHitIndex;

  if (IsJumping) {
    PlayerY = TableHeight(JumpTable, ElapsedSince(JumpStartTick));
    if (floor >= PlayerY) {
      PlayerY = floor;
      IsJumping = false;
      // Only the net drop from take-off counts, never the top of a jump.
      PlayerHealth = SaturatedSub(PlayerHealth, FallDamage(JumpBaseY - PlayerY));
    }
    return;
  }

  if (floor < PlayerY - PlayerStepDown) {
    JumpStartTick = HeightTick();
    IsJumping = true;
    JumpBaseY = PlayerY;
    BuildFallProfile(JumpTable.data(), JumpTable.size(), PlayerY);
    return;
  }

  PlayerY = floor;
}

void UpdateMonsterHeight(TMultiOb& Monster) {
  TGLVectord3& P = Monster.Position;
  double floor = StandingHeight(P.X, P.Z, P.Y + MonsterStepUp);
  Monster.FloorIndex = FloorHitIndex;

  if (Monster.Falling) {
    P.Y = TableHeight(Monster.FallTable, ElapsedSince(static_cast<uint32_t>(Monster.FallStart)));
    if (P.Y <= floor) {
      Monster.Falling = false;
      P.Y = floor;
    }
    return;
  }

  if (floor < P.Y - MonsterStepDown) {
    Monster.Falling = true;
    StartFall(Monster, P.Y);
    Monster.FallStart = static_cast<int32_t>(HeightTick());
    return;
  }

  P.Y = floor;
}
