// Heights of the player and the monsters: floor following, jumps and falls
// played from precomputed height tables, fall damage. CheckJumpKey runs on
// every key-down; the other two run inside the physics step.
#pragma once

#include <cstddef>
#include <cstdint>

class TMultiOb;

void CheckJumpKey();
void UpdatePlayerHeight();
void UpdateMonsterHeight(TMultiOb& Monster);

// While the physics step walks a long frame in parts, each part's height step
// takes the time at the end of that part: the system tick less Lag
// milliseconds. A jump or fall that began later than that time counts as just
// begun. The physics step puts the lag back to 0 when its walk is done.
void SetHeightClockLag(uint32_t Lag);

// Table builders, from base height BaseY; each fills Count entries.
void BuildJumpProfile(double* Table, size_t Count, double BaseY);
void BuildFallProfile(double* Table, size_t Count, double BaseY);
// The fastest descent of a fall, units per millisecond: the tables' final speed.
constexpr double MaxDescent = 0.02;
// The height Elapsed milliseconds into a table of heights by millisecond
// (anything with size() and [], such as JumpTable and a monster's FallTable).
// Past the last entry the descent goes on at MaxDescent.
template <class THeights>
double TableHeight(const THeights& Table, uint32_t Elapsed) {
  const size_t Count = Table.size();
  if (Count == 0) return 0;
  if (Elapsed < Count) return Table[Elapsed];
  return Table[Count - 1] - MaxDescent * static_cast<double>(Elapsed - (Count - 1));
}
// The fall profile from height 0, HeightTableLength entries, shared by every
// monster's FallTable; StartFall points the monster's table at it from BaseY.
const double* FallProfileDrops();
void StartFall(TMultiOb& Monster, double BaseY);
