// What each frame sounds like, from the change of the game's state since the
// frame before. Everything here is a pure function of the catalogue and the
// observer's own memory of the previous frame.
#include "sound/SoundEvents.h"

#include <algorithm>
#include <cmath>

#include "game/Geometry.h"
#include "platform/Audio.h"
#include "state/GameState.h"

namespace {

constexpr double FullGainDistance = 1;
constexpr double HalfGainSpan = 4;                  // gain halves 4 units beyond full
constexpr double FadeOutSpan = 5;                   // and fades to nothing over the last 5
constexpr double MinLandingDrop = 0.5;              // a step down lands without a sound
constexpr double WalkStride = 1.7, RunStride = 2.3; // map units between footsteps
// Walking covers 0.6 units per unit of TimeFactor at full speed, running 1.
constexpr double RunningPace = 0.8;
// More than this in one frame is a move by other means than walking.
constexpr double MaxStepTravel = 5;
// The frame at which the jump profile peaks: above take-off for a jump, below
// it for a fall.
constexpr size_t JumpPeakMs = 300;

// Rounded to thousandths: placements are listed, and nobody hears the rest.
double Thousandths(double v) { return std::nearbyint(v * 1000) / 1000; }

TSoundEvent Centred(std::string name) { return TSoundEvent{std::move(name), false, {}, {}}; }

TSoundEvent PlacedAt(std::string name, const TGLVectord3& at) {
  return TSoundEvent{std::move(name), true, at, PlaceSound(at)};
}

} // namespace

TPlacement PlaceSound(const TGLVectord3& Source) {
  const double dx = Source.X - PlayerX, dz = Source.Z - PlayerZ, dy = Source.Y - PlayerY;
  const double horizontal = std::sqrt(dx * dx + dz * dz);
  const double d = std::sqrt(horizontal * horizontal + dy * dy);
  if (!std::isfinite(d) || !(d < HearDistance)) return {0, 0};
  // The view looks along (-S, -C); its right side is (C, -S). A source close
  // by is heard nearer the middle.
  const TGLVectord2 h = HeadingVector(CameraYaw);
  double pan = horizontal > 0 ? (dx * h.U - dz * h.V) / horizontal : 0;
  pan *= std::min(1.0, horizontal / FullGainDistance);
  double gain = d <= FullGainDistance ? 1 : 1 / (1 + (d - FullGainDistance) / HalfGainSpan);
  if (d > HearDistance - FadeOutSpan) gain *= (HearDistance - d) / FadeOutSpan;
  // + 0 turns a negative zero into zero.
  return {Thousandths(std::clamp(pan, -1.0, 1.0)) + 0.0, Thousandths(std::clamp(gain, 0.0, 1.0)) + 0.0};
}

std::string MonsterNoticeSound(int32_t kind) { return "monster_" + std::to_string(kind) + "_notice"; }
std::string MonsterAttackSound(int32_t kind) { return "monster_" + std::to_string(kind) + "_attack"; }

std::vector<std::string> SoundEffectNames() {
  std::vector<std::string> names = {"shot", "hurt",      "death",     "gore_hit", "gore_kill", "jump",
                                    "land", "land_hard", "step_walk", "step_run", "brazier",   "forge"};
  for (int32_t k = 0; k < MonsterKinds; ++k) {
    names.push_back(MonsterNoticeSound(k));
    names.push_back(MonsterAttackSound(k));
  }
  return names;
}

uint32_t TSoundObserver::NextRandom() {
  // xorshift32: the observer's own, so the game's sequence is never touched.
  uint32_t x = RandomState;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return RandomState = x;
}

TSoundFrame TSoundObserver::Observe() {
  TSoundFrame frame;
  if (!GameMap) {
    Started = false;
    return frame;
  }
  if (!Started || MapSerial != GameMap->Serial) {
    Started = true;
    MapSerial = GameMap->Serial;
    Leapt = false;
    StepTravel = 0;
    RandomState = 0x2545f491u;
    TakeMeasure();
    PlaceAmbience(frame);
    return frame;
  }
  ObservePlayer(frame);
  ObserveMonsters(frame);
  ObserveGores(frame);
  ObserveSteps(frame);
  PlaceAmbience(frame);
  TakeMeasure();
  return frame;
}

void TSoundObserver::ObservePlayer(TSoundFrame& frame) {
  // The gun restarts its animation only when it fires.
  if (GunState == GunFiring && (Was.Gun != GunFiring || GunAnimStart != Was.GunStart))
    frame.Events.push_back(Centred("shot"));

  if (IsJumping && !Was.Jumping) {
    Leapt = JumpTable[JumpPeakMs] > JumpBaseY;
    if (Leapt) frame.Events.push_back(Centred("jump"));
  }
  const bool hurt = PlayerHealth < Was.Health;
  if (!IsJumping && Was.Jumping) {
    // Fall damage is dealt in the frame of the landing.
    if (hurt)
      frame.Events.push_back(Centred("land_hard"));
    else if (Leapt || Was.JumpBase - PlayerY >= MinLandingDrop)
      frame.Events.push_back(Centred("land"));
    Leapt = false;
  }
  if (PlayerDead && !Was.Dead)
    frame.Events.push_back(Centred("death"));
  else if (hurt && !PlayerDead)
    frame.Events.push_back(Centred("hurt"));
}

void TSoundObserver::ObserveMonsters(TSoundFrame& frame) {
  const auto& list = GameMap->Monsters;
  for (size_t i = 0; i < list.size() && i < Was.Monsters.size(); ++i) {
    if (!list[i]) continue;
    const TMultiOb& m = *list[i];
    const TMonsterSeen& was = Was.Monsters[i];
    if (was.State == MonsterIdle && (m.State == MonsterChasing || m.State == MonsterAttacking))
      frame.Events.push_back(PlacedAt(MonsterNoticeSound(m.Kind), m.Position));
    // Each restart of the attack cycle is a bite.
    const bool attackBegan = m.State == MonsterAttacking && was.State != MonsterAttacking;
    const bool bit = m.State == MonsterAttacking && was.State == MonsterAttacking && m.AnimStart != was.AnimStart;
    if (attackBegan || bit) frame.Events.push_back(PlacedAt(MonsterAttackSound(m.Kind), m.Position));
  }
}

void TSoundObserver::ObserveGores(TSoundFrame& frame) {
  for (const auto& g : GameMap->Gores) {
    if (!g) continue;
    // A gore is known by its address and its start: a new one may be given
    // the storage of one removed in the same frame, never its start as well.
    const bool seen = std::any_of(Was.Gores.begin(), Was.Gores.end(),
                                  [&](const TGoreSeen& s) { return s.Gore == g.get() && s.AnimStart == g->AnimStart; });
    if (!seen) frame.Events.push_back(PlacedAt(g->Kind == KillGore ? "gore_kill" : "gore_hit", g->Position));
  }
}

void TSoundObserver::ObserveSteps(TSoundFrame& frame) {
  const double dx = PlayerX - Was.X, dz = PlayerZ - Was.Z;
  const double d = std::sqrt(dx * dx + dz * dz);
  if (IsJumping || PlayerDead || !(d > 0) || !(d < MaxStepTravel)) {
    // Standing or in the air: the next walk's first step comes after a
    // little way, not at once.
    StepTravel = 0;
    return;
  }
  const bool running = TimeFactor > 0 && d / TimeFactor > RunningPace;
  const double stride = running ? RunStride : WalkStride;
  StepTravel += d;
  if (StepTravel < stride) return;
  StepTravel -= stride;
  TSoundEvent step = Centred(running ? "step_run" : "step_walk");
  // No two steps alike: a little louder or softer, from the observer's own
  // generator.
  step.Where.Gain = Thousandths(0.8 + 0.2 * static_cast<double>(NextRandom() % 1001) / 1000);
  frame.Events.push_back(step);
}

void TSoundObserver::PlaceAmbience(TSoundFrame& frame) const {
  const auto& decos = GameMap->Decos;
  for (size_t i = 0; i < decos.size(); ++i) {
    if (!decos[i] || decos[i]->Kind != BrazierDeco) continue;
    const TMultiOb& d = *decos[i];
    TPlacement where = PlaceSound(d.Position);
    if (!(where.Gain > 0)) continue;
    frame.Ambience.push_back({static_cast<int32_t>(i), d.Scale.X > 1 ? "forge" : "brazier", d.Position, where});
  }
  // The loudest ones only, the nearer first of equally loud ones (by index).
  std::stable_sort(frame.Ambience.begin(), frame.Ambience.end(),
                   [](const TAmbientSound& a, const TAmbientSound& b) { return a.Where.Gain > b.Where.Gain; });
  if (frame.Ambience.size() > static_cast<size_t>(MixLoops)) frame.Ambience.resize(static_cast<size_t>(MixLoops));
}

void TSoundObserver::TakeMeasure() {
  Was.Gun = GunState;
  Was.GunStart = GunAnimStart;
  Was.Health = PlayerHealth;
  Was.Dead = PlayerDead;
  Was.Jumping = IsJumping;
  Was.JumpBase = JumpBaseY;
  Was.X = PlayerX;
  Was.Z = PlayerZ;
  Was.Monsters.clear();
  for (const auto& m : GameMap->Monsters)
    Was.Monsters.push_back(m ? TMonsterSeen{m->State, m->AnimStart} : TMonsterSeen{});
  Was.Gores.clear();
  for (const auto& g : GameMap->Gores)
    if (g) Was.Gores.push_back({g.get(), g->AnimStart});
}
