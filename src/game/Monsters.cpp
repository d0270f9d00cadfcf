// The monster state machine (idle, chasing, attacking; dead is set by
// the shot and skipped here). The bite itself is dealt by the attack
// animation, in step with its cycle.
#include "game/Monsters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/GameState.h"
#include "game/Geometry.h"
#include "game/SpatialIndex.h"
#include "platform/Platform.h"
#include "world/MultiOb.h"

namespace {
constexpr double NoticeDistance = 7;
constexpr double AttackDistance = 1;
constexpr double GiveUpDistance = 20;
constexpr double TurnTolerance = 10;
constexpr double WalkPerFrame = 0.4;
constexpr double CrowdDistance = 0.2;

void Enter(TMultiOb& M, int32_t state) {
  M.State = state;
  M.AnimStart = static_cast<int32_t>(GetTickCount());
}
} // namespace

void UpdateMonsters() {
  if (PlayerDead) return;
  // One step each way only: mouse look sets the yaw afresh every frame.
  if (CameraYaw > 360) CameraYaw -= 360;
  if (CameraYaw < 0) CameraYaw += 360;
  UpdateMonsterStates();
  SeparateMonsters();
}

void UpdateMonsterStates() {
  if (!GameMap) return;
  for (const auto& m : GameMap->Monsters) {
    if (!m || m->Kind != HunterKind || m->State == MonsterDead) continue;
    TMultiOb& M = *m;

    // Measured once, before the monster moves; the height difference counts.
    double dx = M.Position.X - PlayerX, dz = M.Position.Z - PlayerZ, dy = M.Position.Y - PlayerY;
    double horizontal = std::sqrt(dx * dx + dz * dz);
    double D = std::sqrt(dy * dy + horizontal * horizontal);

    // The three steps run in order, so one frame can go from idle to attacking.
    if (M.State == MonsterIdle && D < NoticeDistance) Enter(M, MonsterChasing);
    if (M.State == MonsterChasing) {
      FacePlayer(M);
      MoveMonster(M);
      if (D <= AttackDistance)
        Enter(M, MonsterAttacking);
      else if (D > GiveUpDistance)
        Enter(M, MonsterIdle);
    }
    if (M.State == MonsterAttacking) {
      FacePlayer(M);
      if (D > AttackDistance) Enter(M, MonsterChasing);
    }
  }
}

void FacePlayer(TMultiOb& Monster) {
  double target = WrapDegrees(VectorAngle(PlayerX - Monster.Position.X, PlayerZ - Monster.Position.Z));
  double& heading = Monster.Rotation.Y;
  heading = WrapDegrees(heading);

  // One frame in three the monster does not turn at all.
  if (Random(3) == 0) return;
  // Plain comparison in 0 .. 360: the shorter way round is not sought.
  if (target > heading + TurnTolerance)
    heading = heading + Random(50) * TimeFactor;
  else if (target < heading - TurnTolerance)
    heading = heading - Random(50) * TimeFactor;
}

void MoveMonster(TMultiOb& Monster) {
  TGLVectord2 h = HeadingVector(Monster.Rotation.Y);
  double f = TimeFactor * WalkPerFrame;
  Monster.Position.X = Monster.Position.X + h.V * f;
  Monster.Position.Z = Monster.Position.Z + h.U * f;
  // The physics step checks this walk against the walls, in parts if long.
  Monster.WalkX = h.V * f;
  Monster.WalkZ = h.U * f;
}

namespace {

bool Crowded(const TMultiOb& a, const TMultiOb& b) {
  double dx = b.Position.X - a.Position.X, dz = b.Position.Z - a.Position.Z;
  return std::sqrt(dx * dx + dz * dz) < CrowdDistance;
}

// A close pair: a chasing member of it draws a new heading, B's first.
void Scatter(TMultiOb& a, TMultiOb& b) {
  if (b.State == MonsterChasing) b.Rotation.Y = Random(360);
  if (a.State == MonsterChasing) a.Rotation.Y = Random(360);
}

void SeparateEveryPair(const std::vector<std::unique_ptr<TMultiOb>>& list) {
  for (const auto& a : list) {
    if (!a) continue;
    for (const auto& b : list) {
      if (!b || b == a) continue;
      if (Crowded(*a, *b)) Scatter(*a, *b);
    }
  }
}

// Cells a quarter unit wide: 4 x is exact in binary, and two monsters closer
// than the crowd distance lie in the same or neighbouring cells. Far out the
// cells are clamped into one, which keeps them in order.
constexpr double CellsPerUnit = 4;
constexpr int64_t CellLimit = int64_t(1) << 62;

int64_t CellOf(double v) {
  const double c = std::floor(v * CellsPerUnit);
  if (!(c > -static_cast<double>(CellLimit))) return -CellLimit;
  if (!(c < static_cast<double>(CellLimit))) return CellLimit;
  return static_cast<int64_t>(c);
}

// A monster in the cell search: its cell and a copy of its position, so that
// the search stays in one array.
struct TCellEntry {
  int64_t X, Z;
  double PX, PZ;
  uint32_t Index;
};

// The same test as Crowded, on the copies.
bool CrowdedAt(const TCellEntry& a, const TCellEntry& b) {
  double dx = b.PX - a.PX, dz = b.PZ - a.PZ;
  return std::sqrt(dx * dx + dz * dz) < CrowdDistance;
}

// The occupied cells, numbered in order of first occupant, in an open
// addressing table at most half full.
class TCellTable {
public:
  explicit TCellTable(size_t entries) {
    size_t size = 16;
    while (size < 2 * entries) size *= 2;
    Slots.assign(size, TSlot{0, 0, None});
    Mask = size - 1;
  }
  static constexpr uint32_t None = UINT32_MAX;

  uint32_t Find(int64_t x, int64_t z) const {
    for (size_t at = Hash(x, z) & Mask;; at = (at + 1) & Mask) {
      const TSlot& slot = Slots[at];
      if (slot.Id == None || (slot.X == x && slot.Z == z)) return slot.Id;
    }
  }
  uint32_t Insert(int64_t x, int64_t z) {
    for (size_t at = Hash(x, z) & Mask;; at = (at + 1) & Mask) {
      TSlot& slot = Slots[at];
      if (slot.Id == None) {
        slot = {x, z, Count};
        return Count++;
      }
      if (slot.X == x && slot.Z == z) return slot.Id;
    }
  }
  uint32_t Count = 0;

private:
  struct TSlot {
    int64_t X, Z;
    uint32_t Id;
  };
  static size_t Hash(int64_t x, int64_t z) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(z) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 31));
  }
  std::vector<TSlot> Slots;
  size_t Mask = 0;
};

// The same close pairs as the pair loop, visited in the same order (A in list
// order, then each B in list order), so the same headings are drawn: only the
// search for the B of an A goes through the cells. Positions do not change
// here, so the pairs are fixed before the first draw.
void SeparateByCells(const std::vector<std::unique_ptr<TMultiOb>>& list) {
  std::vector<TCellEntry> entries;
  std::vector<uint32_t> cellOf;
  entries.reserve(list.size());
  cellOf.reserve(list.size());
  TCellTable table(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const TMultiOb* m = list[i].get();
    // A monster off the finite plane is close to no one: its differences are
    // infinite or not numbers.
    if (!m || !std::isfinite(m->Position.X) || !std::isfinite(m->Position.Z)) continue;
    const TCellEntry e{CellOf(m->Position.X), CellOf(m->Position.Z), m->Position.X, m->Position.Z,
                       static_cast<uint32_t>(i)};
    entries.push_back(e);
    cellOf.push_back(table.Insert(e.X, e.Z));
  }

  // The entries grouped by cell, each cell's in list order.
  std::vector<uint32_t> start(table.Count + 1, 0);
  for (uint32_t c : cellOf) ++start[c + 1];
  for (uint32_t c = 0; c < table.Count; ++c) start[c + 1] += start[c];
  std::vector<TCellEntry> byCell(entries.size());
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t k = 0; k < entries.size(); ++k) byCell[next[cellOf[k]]++] = entries[k];
  }

  std::vector<uint32_t> close;
  for (const TCellEntry& a : entries) {
    close.clear();
    for (int64_t x = a.X - 1; x <= a.X + 1; ++x)
      for (int64_t z = a.Z - 1; z <= a.Z + 1; ++z) {
        const uint32_t c = table.Find(x, z);
        if (c == TCellTable::None) continue;
        for (uint32_t k = start[c]; k < start[c + 1]; ++k)
          if (byCell[k].Index != a.Index && CrowdedAt(a, byCell[k])) close.push_back(byCell[k].Index);
      }
    if (close.empty()) continue;
    std::sort(close.begin(), close.end());
    TMultiOb& A = *list[a.Index];
    for (uint32_t b : close) Scatter(A, *list[b]);
  }
}

} // namespace

void SeparateMonsters() {
  if (!GameMap) return;
  // Every ordered pair, so each close pair is visited twice and a chasing
  // member draws two headings, the last of which counts. The cell search is
  // the fast way to the same pairs; the plain loop stays for comparison.
  if (UseSpatialIndex)
    SeparateByCells(GameMap->Monsters);
  else
    SeparateEveryPair(GameMap->Monsters);
}
