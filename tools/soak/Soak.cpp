// vresk-soak: hours of seeded random play through the game's own start-up and
// frame loop, headless on the scripted platform as vresk-sim runs it, checked
// after every frame. See docs/reliability.md.
//
// The play walks, runs, strafes, turns, looks up and down, jumps and shoots,
// in segments of 0.2 to 3 s chosen from the seed. Health is topped up and
// dead monsters stand up again after 10 s, so that play goes on for as long
// as the soak lasts; a player who has fallen out of the world or has not got
// anywhere for 45 s is put back at the start. Every frame is 16 ms. The
// default start tick lies 10 minutes before the 32-bit millisecond tick
// wraps, and the 10-microsecond count of the frame clock passes 2^31 after
// about 5.97 hours.
//
// Checked every frame: the tick is the start tick plus 16 ms a frame (modulo
// 2^32), the frame clock counts exactly 1600 units a frame and TimeFactor is
// exactly 16/130, the player's and every entity's position and angles are
// finite, the gore list holds at most 30, the player never dies. Checked at
// the end: the live heap, sampled at frames without gores, grew by no more
// than --max-growth-kb after the first hour (after the first quarter of a
// run shorter than 4 hours). Reads past the end of a table are found by the
// sanitizer build, which runs the soak too.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "state/GameState.h"
#include "app/Unit1.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "mapc/MapCompiler.h"
#include "common/Args.h"
#include "common/Numbers.h"
#include "platform/ExePath.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "world/DataError.h"
#include "world/Writers.h"

#if defined(__SANITIZE_ADDRESS__)
#define VRESK_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VRESK_SOAK_ASAN 1
#endif
#endif
#ifdef VRESK_SOAK_ASAN
// Part of every AddressSanitizer runtime; not every compiler ships its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace {

constexpr int64_t FrameUs = 16000;
constexpr int64_t FramesPerHour = 3600LL * 1000000 / FrameUs; // 225000
constexpr int64_t UnitsPerFrame = FrameUs / 10;               // 10-microsecond units
constexpr double ExpectedTimeFactor = (FrameUs / 1000) / TimeFactorMs; // 16 ms in units of 130 ms
constexpr uint32_t ReviveAfterMs = 10000;
constexpr int64_t StuckFrames = 45 * 1000000 / FrameUs;

const char* const Usage =
    "usage: vresk-soak [--hours H] [--seed N] [--start-tick T] [--data DIR] [--max-growth-kb K]\n"
    "  --hours H          simulated hours of 16-ms frames (default 24; fractions allowed)\n"
    "  --seed N           seed of the play and of the game's generator (default 1)\n"
    "  --start-tick T     millisecond tick at start (default 4294367295, 10 min before the wrap)\n"
    "  --data DIR         directory holding data/ (default: the content beside vresk-soak,\n"
    "                     else a generated arena)\n"
    "  --max-growth-kb K  allowed heap growth after the first hour (default 1024)\n"
    "Exit status: 0 when every check held, 1 at the first that did not, 2 for bad arguments.\n";

// The play's own generator (xorshift64*): the same moves on every platform.
class TPlayRandom {
public:
  explicit TPlayRandom(uint64_t seed) : State(seed * 0x9e3779b97f4a7c15ULL + 1) {}
  uint32_t Next() {
    State ^= State >> 12;
    State ^= State << 25;
    State ^= State >> 27;
    return static_cast<uint32_t>((State * 0x2545f4914f6cdd1dULL) >> 32);
  }
  int32_t Below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }

private:
  uint64_t State;
};

// ---- the arena, when no content pack is at hand ----

const char* const ArenaLevel = R"(# The soak's arena: a walled floor with something to climb and to fall from.
floor -20 -20 20 20 0 tex 0 kind 3 color 0.8 0.8 0.8
wall -20 -20 20 -20 0 4 tex 1 kind 2
wall 20 -20 20 20 0 4 tex 1 kind 2
wall 20 20 -20 20 0 4 tex 1 kind 2
wall -20 20 -20 -20 0 4 tex 1 kind 2
block 5 0 5 8 1 8 tex 2
block -14 0 -14 -9 3 -9 tex 2
ramp -10 0 4 -6 1.5 12 up +z tex 2 kind 3
steps 8 0 -12 12 2 -6 up -z count 6 tex 2 kind 3
box -3 0 -12 -1 2 -10 tex 1 kind 2
monster 0 0 0 -6 rot 180
monster 1 4 0 -4
monster 2 -4 0 -4
monster 0 10 0 10
monster 1 -12 0 12
monster 2 12 0 -15
plant 0 3 0 3
plant 1 -3 0 3 scale 1.5
deco 0 6 0 -2
deco 1 -6 0 -2 rot 0 45 0
)";

TObjekt ArenaModel() {
  TObjekt m;
  m.Frames = {{{-0.3, 0, 0}, {0.3, 0, 0}, {0.3, 1, 0}, {-0.3, 1, 0}}};
  m.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.Faces = {{0, 0, 1, 1, 2, 2}, {0, 0, 2, 2, 3, 3}};
  return m;
}

std::string Native(std::string relative) {
  for (char& c : relative)
    if (c == '\\') c = '/';
  while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  return relative;
}

void WriteArena(const fs::path& root) {
  const auto write = [&](const std::string& relative, const auto& writer) {
    const fs::path path = root / Native(relative);
    fs::create_directories(path.parent_path());
    writer(path.string());
  };
  const TObjekt model = ArenaModel();
  for (const TModelCatalogueEntry& entry : ModelCatalogue())
    for (int32_t i = 0; i < entry.Count; ++i)
      write(entry.Pattern + std::to_string(i), [&](const std::string& p) { WriteModelFile(p, model); });
  const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
  const auto picture = [&](const std::string& p) { WritePng(p, 4, 4, pixels); };
  for (const TTextureCatalogueEntry& entry : TextureCatalogue())
    for (const std::string& file : entry.Files) write(file, picture);
  for (int32_t i = 0; i < 3; ++i) write(WorldTextureFile(i), picture);
  const TMap map = CompileMapText(ArenaLevel, "soak arena");
  write(MapFile, [&](const std::string& p) { WriteMapFile(p, map); });
}

// ---- measuring ----

// Bytes in use on the heap: the sanitizer's count in a sanitizer build (its
// quarantine would make the resident size meaningless), else glibc's.
uint64_t HeapBytes() {
#ifdef VRESK_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

uint64_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  const int n = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  return n == 2 ? resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// ---- the run ----

struct TOptions {
  double Hours = 24;
  uint32_t Seed = 1;
  uint32_t StartTick = 4294367295u;
  std::string DataDir;
  uint64_t MaxGrowthKb = 1024;
};

struct TCounts {
  int64_t Jumps = 0, Shots = 0, Hits = 0, Kills = 0, Revivals = 0, Rescues = 0, ToppedUp = 0;
  size_t MostGores = 0;
};

// The simulated player: segments of held keys and steady turns, now and
// then hunting the nearest monster, and a jump now and then. Everything it
// chooses comes from its own seeded generator, so a run is the same every time.
class TSoakPlayer {
public:
  explicit TSoakPlayer(uint32_t seed) : Play(seed) {}

  // A new segment of play now and then; within it, the keys stay as chosen
  // and the view turns at a steady rate with a little jitter, or, when
  // hunting, towards the nearest living monster. The cursor moves relative to
  // where it is, as a mouse does; mouse look re-centres it.
  void Steer(TScriptedPlatform& platform, int64_t& jumps) {
    Platform = &platform;
    if (SegmentFramesLeft-- <= 0) {
      SegmentFramesLeft = 12 + Play.Below(176); // 0.2 to 3 s
      Hunting = Play.Chance(40);
      Hold(VK_W, Hunting || Play.Chance(60));
      Hold(VK_S, !Platform->KeyHeld(VK_W) && Play.Chance(25));
      Hold(VK_A, Play.Chance(20));
      Hold(VK_D, !Platform->KeyHeld(VK_A) && Play.Chance(20));
      Hold(VK_SHIFT, Play.Chance(30));
      Hold(VK_LBUTTON, Hunting || Play.Chance(25));
      TurnRate = Play.Below(41) - 20;
      PitchRate = Play.Below(7) - 3;
    }
    int32_t dx = TurnRate + Play.Below(5) - 2;
    int32_t dy = PitchRate + Play.Below(3) - 1;
    if (Hunting) AimAtNearestMonster(dx, dy);
    // Keep the view within reach of the horizon: looking at the sky for
    // hours would test nothing.
    if ((CameraPitch > 60 && dy < 0) || (CameraPitch < -60 && dy > 0)) dy = -dy;
    Platform->Cursor.X += dx;
    Platform->Cursor.Y += dy;
    // Space: pressed now and then, held for a few frames, with the key-down
    // event a real window sends.
    if (SpaceFramesLeft > 0 && --SpaceFramesLeft == 0) Platform->Hold(VK_SPACE, false);
    if (SpaceFramesLeft == 0 && Play.Below(120) == 0) {
      Platform->Hold(VK_SPACE, true);
      Platform->QueueKeyDown(VK_SPACE);
      SpaceFramesLeft = 2 + Play.Below(10);
      ++jumps;
    }
  }

private:
  // The view with CameraYaw A looks along (-sin A, -cos A), and a pixel to the
  // right turns CameraYaw by -1/8 degree.
  void AimAtNearestMonster(int32_t& dx, int32_t& dy) const {
    const TMultiOb* nearest = nullptr;
    double best = 0;
    for (const auto& m : GameMap->Monsters) {
      if (m->State == MonsterDead || m->Health <= 0) continue;
      const double d = std::hypot(m->Position.X - PlayerX, m->Position.Z - PlayerZ);
      if (!nearest || d < best) nearest = m.get(), best = d;
    }
    if (!nearest) return;
    const double want = std::atan2(-(nearest->Position.X - PlayerX), -(nearest->Position.Z - PlayerZ)) * 180 / M_PI;
    const double turn = std::remainder(want - CameraYaw, 360.0);
    dx = static_cast<int32_t>(std::clamp(-turn * 8, -40.0, 40.0));
    dy = static_cast<int32_t>(std::clamp(CameraPitch * 8, -8.0, 8.0));
  }

  void Hold(int vk, bool held) {
    const bool was = Platform->KeyHeld(vk);
    Platform->Hold(vk, held);
    if (held && !was && vk != VK_LBUTTON) Platform->QueueKeyDown(vk);
  }

  TPlayRandom Play;
  TScriptedPlatform* Platform = nullptr;
  int32_t SegmentFramesLeft = 0, SpaceFramesLeft = 0, TurnRate = 0, PitchRate = 0;
  bool Hunting = false;
};

class TSoak {
public:
  explicit TSoak(const TOptions& options) : Options(options), Player(options.Seed) {}

  int Run() {
    StartGame();
    const int64_t frames = static_cast<int64_t>(std::llround(Options.Hours * FramesPerHour));
    std::printf("soak: %lld frames of 16 ms (%.2f h), seed %u, start tick %u, %zu monsters, %d pieces\n",
                static_cast<long long>(frames), Options.Hours, Options.Seed, Options.StartTick,
                GameMap->Monsters.size(), GameMap->ObjectCount());
    MonsterDownSince.assign(GameMap->Monsters.size(), 0);
    // Memory is judged after the first hour, or after the first quarter of
    // a shorter run.
    WarmUpFrames = std::min(FramesPerHour, frames / 4);
    for (Frame = 1; Frame <= frames; ++Frame) {
      Player.Steer(*Platform, Counts.Jumps);
      Platform->AdvanceMicroseconds(FrameUs);
      Application.ProcessOnce(false);
      if (!Check()) return 1;
      KeepPlaying();
      Measure(frames);
    }
    return Finish();
  }

private:
  void StartGame() {
    ResetGameState();
    Platform = &UseScriptedPlatform();
    Platform->Tick = Options.StartTick;
    Platform->CounterValue = static_cast<int64_t>(Options.StartTick) * (Platform->Frequency / 1000);
    Platform->Active = true;
    Platform->Minimised = false;
    Platform->DialogGoesOn = false; // a start-up error ends the process with status 1
    GraphicsEnabled = false;
    Application.Title = "Vresk Remake";
    Application.Initialize();
    Application.ExeName = Options.DataDir + "/vresk";
    SeedRandom(Options.Seed);
    Application.CreateForm(Form1);
    if (!GameMap) {
      std::fprintf(stderr, "soak: start-up left no map\n");
      std::exit(1);
    }
  }

  bool Fail(const std::string& what) const {
    const double hours = static_cast<double>(Frame) / FramesPerHour;
    std::fprintf(stderr, "soak: FAIL at frame %lld (%.4f h, tick %u): %s\n", static_cast<long long>(Frame),
                 hours, Platform->Tick, what.c_str());
    return false;
  }

  static bool Finite(const TGLVectord3& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

  bool CheckList(const std::vector<std::unique_ptr<TMultiOb>>& list, const char* name) const {
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i]) return Fail(std::string(name) + "[" + std::to_string(i) + "] is empty");
      if (!Finite(list[i]->Position) || !Finite(list[i]->Rotation))
        return Fail(std::string(name) + "[" + std::to_string(i) + "] has a position or angle that is not finite");
    }
    return true;
  }

  bool Check() {
    const uint32_t tick = static_cast<uint32_t>(Options.StartTick + static_cast<uint64_t>(Frame) * 16);
    if (static_cast<uint32_t>(TickNow) != tick)
      return Fail("TickNow " + std::to_string(TickNow) + ", expected " + std::to_string(static_cast<int32_t>(tick)));
    if (LastFrameTime != Frame * UnitsPerFrame)
      return Fail("LastFrameTime " + std::to_string(LastFrameTime) + ", expected " +
                  std::to_string(Frame * UnitsPerFrame));
    if (TimeFactor != ExpectedTimeFactor) {
      char text[80];
      std::snprintf(text, sizeof text, "TimeFactor %.17g, expected 16/130", TimeFactor);
      return Fail(text);
    }
    const double values[] = {PlayerX, PlayerY, PlayerZ, CameraYaw, CameraPitch, MouseYaw, MousePitch, BobOffset,
                             SpeedForward, SpeedLeft, SpeedRight, SpeedBack};
    for (double v : values)
      if (!std::isfinite(v)) return Fail("a player position, angle or speed is not finite");
    if (GameMap->Gores.size() > static_cast<size_t>(MaxGores)) return Fail(std::to_string(GameMap->Gores.size()) + " gores");
    if (PlayerDead) return Fail("the player died although health was topped up");
    if (GameMap->Monsters.size() != MonsterDownSince.size()) return Fail("the monster list changed its length");
    return CheckList(GameMap->Monsters, "Monsters") && CheckList(GameMap->Gores, "Gores") &&
           CheckList(GameMap->Plants, "Plants") && CheckList(GameMap->Decos, "Decos");
  }

  void KeepPlaying() {
    // Counted from the game's own state changes, to show the play really
    // shot, hit and killed.
    if (GunState == GunFiring && LastGunState != GunFiring) ++Counts.Shots;
    LastGunState = GunState;
    Counts.MostGores = std::max(Counts.MostGores, GameMap->Gores.size());
    // A gore starts its animation at the tick of the frame that spawned it.
    for (const auto& g : GameMap->Gores)
      if (g->AnimStart == TickNow) (g->Kind == KillGore ? Counts.Kills : Counts.Hits) += 1;

    if (PlayerHealth < 50) {
      PlayerHealth = 100;
      ++Counts.ToppedUp;
    }
    // Out of the world, or kept within a few units for 45 s (in a corner,
    // shut in between walls): back to the start.
    if (std::hypot(PlayerX - Anchor.X, PlayerZ - Anchor.Z) > 3 || std::fabs(PlayerY - Anchor.Y) > 3) {
      Anchor = {PlayerX, PlayerY, PlayerZ};
      AnchorFrame = Frame;
    }
    if (PlayerY < -50 || Frame - AnchorFrame > StuckFrames) {
      PlayerX = PlayerY = PlayerZ = 0;
      IsJumping = false;
      Anchor = {};
      AnchorFrame = Frame;
      ++Counts.Rescues;
    }
    const uint32_t now = static_cast<uint32_t>(TickNow);
    for (size_t i = 0; i < GameMap->Monsters.size(); ++i) {
      TMultiOb& m = *GameMap->Monsters[i];
      if (m.State != MonsterDead) {
        MonsterDownSince[i] = 0;
        continue;
      }
      if (MonsterDownSince[i] == 0) MonsterDownSince[i] = now | 1; // 0 means "standing"
      if (TickDiffUnsigned(now, MonsterDownSince[i]) < ReviveAfterMs) continue;
      m.State = MonsterIdle;
      m.Health = 50;
      m.Frame = 0;
      m.AnimStart = 0;
      MonsterDownSince[i] = 0;
      ++Counts.Revivals;
    }
  }

  void Measure(int64_t frames) {
    // The heap at a frame without gores: gores come and go with their own
    // allocations and would hide any slow growth behind theirs.
    const bool quiet = GameMap->Gores.empty();
    if (quiet && Frame >= WarmUpFrames) {
      const uint64_t heap = HeapBytes();
      if (!HaveBaseline) {
        Baseline = heap;
        HaveBaseline = true;
      }
      MostHeap = std::max(MostHeap, heap);
      LastQuietHeap = heap;
    }
    if (Frame % FramesPerHour == 0 || Frame == frames) {
      std::printf("soak: %6.2f h tick %10u heap %8.1f KB resident %8.1f KB gores %2zu shots %lld hits %lld "
                  "kills %lld jumps %lld\n",
                  static_cast<double>(Frame) / FramesPerHour, Platform->Tick, HeapBytes() / 1024.0,
                  ResidentBytes() / 1024.0, GameMap->Gores.size(), static_cast<long long>(Counts.Shots),
                  static_cast<long long>(Counts.Hits), static_cast<long long>(Counts.Kills),
                  static_cast<long long>(Counts.Jumps));
      std::fflush(stdout);
    }
    if (!CrossedElapsed && LastFrameTime > INT32_MAX) {
      CrossedElapsed = true;
      std::printf("soak: the frame clock passed 2^31 units at frame %lld (%.3f h), TimeFactor steady\n",
                  static_cast<long long>(Frame), static_cast<double>(Frame) / FramesPerHour);
    }
    if (!CrossedTick && static_cast<uint32_t>(TickNow) < Options.StartTick) {
      CrossedTick = true;
      std::printf("soak: the millisecond tick wrapped at frame %lld\n", static_cast<long long>(Frame));
    }
  }

  int Finish() {
    std::printf("soak: %lld shots, %lld hits, %lld kills, %lld jumps, %lld revivals, %lld top-ups, %lld rescues, "
                "at most %zu gores\n",
                static_cast<long long>(Counts.Shots), static_cast<long long>(Counts.Hits),
                static_cast<long long>(Counts.Kills), static_cast<long long>(Counts.Jumps),
                static_cast<long long>(Counts.Revivals), static_cast<long long>(Counts.ToppedUp),
                static_cast<long long>(Counts.Rescues), Counts.MostGores);
    if (!HaveBaseline) {
      std::printf("soak: PASS (no frame without gores after the warm-up: no memory figure)\n");
      return 0;
    }
    const int64_t growth = static_cast<int64_t>(MostHeap - Baseline);
    std::printf("soak: heap without gores %.1f KB after %.2f h, at most %.1f KB later, %.1f KB at the "
                "end: growth %lld bytes (allowed %llu KB)\n",
                Baseline / 1024.0, static_cast<double>(WarmUpFrames) / FramesPerHour, MostHeap / 1024.0, LastQuietHeap / 1024.0, static_cast<long long>(growth),
                static_cast<unsigned long long>(Options.MaxGrowthKb));
    if (static_cast<uint64_t>(growth) > Options.MaxGrowthKb * 1024) {
      std::fprintf(stderr, "soak: FAIL: the heap grew by %lld bytes after the warm-up\n",
                   static_cast<long long>(growth));
      return 1;
    }
    std::printf("soak: PASS\n");
    return 0;
  }

  const TOptions& Options;
  TSoakPlayer Player;
  TScriptedPlatform* Platform = nullptr;
  int64_t Frame = 0, WarmUpFrames = 0;
  TGLVectord3 Anchor; // where the player was when last seen moving
  int64_t AnchorFrame = 0;
  int32_t LastGunState = 0;
  std::vector<uint32_t> MonsterDownSince;
  TCounts Counts;
  bool HaveBaseline = false, CrossedElapsed = false, CrossedTick = false;
  uint64_t Baseline = 0, MostHeap = 0, LastQuietHeap = 0;
};

} // namespace

int main(int argc, char** argv) {
  TOptions options;
  std::vector<TArgItem> items;
  std::string error;
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc),
                 {{"--hours", true}, {"--seed", true}, {"--start-tick", true}, {"--max-growth-kb", true},
                  {"--data", true}, {"--help", false}, {"-h", false}},
                 items, error))
    return UsageFailure("vresk-soak", Usage, error);
  for (const TArgItem& item : items) {
    const std::string& arg = item.Option;
    const std::string& value = item.Value;
    if (arg == "-h" || arg == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    }
    int64_t n = 0;
    bool ok = true;
    if (item.IsWord())
      ok = false;
    else if (arg == "--hours")
      ok = ParseFiniteReal(value, options.Hours) && options.Hours > 0 && options.Hours <= 24 * 365;
    else if (arg == "--data")
      options.DataDir = value;
    else if ((ok = ParseWhole(value, 0, UINT32_MAX, n))) {
      if (arg == "--seed") options.Seed = static_cast<uint32_t>(n);
      else if (arg == "--start-tick") options.StartTick = static_cast<uint32_t>(n);
      else options.MaxGrowthKb = static_cast<uint64_t>(n);
    }
    if (!ok) {
      std::fprintf(stderr, "vresk-soak: bad argument %s%s%s\n%s", arg.c_str(), arg.empty() ? "" : " ",
                   value.c_str(), Usage);
      return 2;
    }
  }

  // The content beside the executable when it is built, else an arena of
  // our own in a temporary directory.
  std::string arena;
  if (options.DataDir.empty() && fs::is_directory(ExecutableDir() + "/data")) options.DataDir = ExecutableDir();
  if (options.DataDir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "vresk-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "vresk-soak: cannot make a temporary directory: %s\n", std::strerror(errno));
      return 1;
    }
    arena = pattern;
    try {
      WriteArena(arena);
    } catch (const TDataError& e) {
      std::fprintf(stderr, "vresk-soak: %s\n", e.what());
      return 1;
    }
    options.DataDir = arena;
    std::printf("soak: no content pack beside vresk-soak, playing a generated arena\n");
  } else {
    std::error_code ec;
    options.DataDir = fs::absolute(options.DataDir, ec).lexically_normal().string();
    while (options.DataDir.size() > 1 && options.DataDir.back() == '/') options.DataDir.pop_back();
    std::printf("soak: content from %s/data\n", options.DataDir.c_str());
  }

  const int status = TSoak(options).Run();
  if (!arena.empty()) {
    std::error_code ec;
    fs::remove_all(arena, ec);
  }
  return status;
}
