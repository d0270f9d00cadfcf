// The frame a player sees: the recorded walk through the default level played
// through the real game in a shown window at 1920 x 1080 (under Xvfb), every
// frame timed from the start of its turn of the application loop (gameplay
// steps, RenderFrame, the swap) to the end of a glFinish after the swap.
// After each frame the floor is timed in the same window: a clear of colour
// and depth and a swap, nothing drawn. The game's own frames follow one
// another as the walk goes; the floor frames between them change nothing the
// game reads.
//
//   bench_walk [--step MS] [--repeat N] [--until MS] [--paired] [--fresh] [--modes LIST]
//
// --step is the game time between frames (default 16.667: the walk as a game
// at 60 frames a second plays it; the shortcut that reuses identical renders
// finds more of them the shorter it is). --modes names the ways of drawing to
// compare, each on a fresh start of the game (default fast,literal; "all"
// adds each shortcut alone). Each mode is played --repeat times (default 1)
// and the figures are medians over all its frames. --until ends the walk
// early, after that much game time. --paired draws every frame in every
// listed way in turns within one walk (at most one way reusing renders).
// A way is a name (fast, literal, copy-only, skip-only, reuse-only,
// world-first-only) with any options appended: ":map=immediate", ":map=arrays"
// or ":map=vertexcolour" (how the map pieces are sent), ":cull=off",
// ":cullscenery=off", ":gunscissor=off", ":copy=deferred|readback" (how the impostor
// squares go into their targets),
// ":reuse=off", ":skip=off", ":worldfirst=off", ":occlude=off" (what the
// map hides left out) (or "=on"); for example
// fast:map=immediate:reuse=off.
// The ways scale-0.75, scale-0.5, scale-0.25 and bright are the fast frame
// with the render scale at 0.75, 0.5 or 0.25 (scaled up linearly;
// scale-0.5-nearest with the nearest filter), or the brightness at 1.5
// (bright-texture: through a texture rather than in place). --fresh keeps every
// way from reusing renders, so that ways that differ in something else can
// be paired.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/Renderer.h"
#include "render/Frame.h"
#include "render/Impostors.h"
#include "render/Occlusion.h"
#include "render/ScaledView.h"
#include "render/ViewSettings.h"
#include "render/World.h"
#include "support/Walk.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point t) {
  return std::chrono::duration<double, std::milli>(TClock::now() - t).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

double PerFrame(uint64_t count, size_t frames) {
  return frames ? static_cast<double>(count) / static_cast<double>(frames) : 0;
}

struct TMode {
  std::string Name;
  bool Literal, Skip, Reuse, WorldFirst;
  double RenderScale = 1, Brightness = 1; // the player's picture options
  bool Linear = true;
  bool CurveInPlace = true; // RenderShortcuts.BrightnessInPlace
  // The game's own settings unless an option changes them.
  TMapPieceDraw MapDraw = TRenderShortcuts{}.MapPieceDraw;
  bool Cull = TRenderShortcuts{}.CullMapPieces;
  bool GunScissor = TRenderShortcuts{}.ScissorGunView;
  bool CullScenery = TRenderShortcuts{}.CullScenery;
  bool Occlude = TRenderShortcuts{}.CullOccluded;
  TImpostorCopy Copy = TRenderShortcuts{}.ImpostorCopy;
};

const TMode Modes[] = {
    {"fast", false, true, true, true},
    {"literal", true, false, false, false},
    {"copy-only", false, false, false, false},
    {"skip-only", false, true, false, false},
    {"reuse-only", false, false, true, false},
    {"world-first-only", false, false, false, true},
    // The fast frame with a render scale or a brightness.
    {"scale-0.75", false, true, true, true, 0.75},
    {"scale-0.5", false, true, true, true, 0.5},
    {"scale-0.5-nearest", false, true, true, true, 0.5, 1, false},
    {"scale-0.25", false, true, true, true, 0.25},
    {"bright", false, true, true, true, 1, 1.5},
    {"bright-texture", false, true, true, true, 1, 1.5, true, false},
};

bool Fresh = false; // --fresh
// A listed way: a name of Modes, then any of ":map=immediate|arrays|vertexcolour",
// ":cull=on|off", ":cullscenery=on|off", ":gunscissor=on|off", ":reuse=on|off", ":skip=on|off",
// ":worldfirst=on|off", ":occlude=on|off", which change that way's setting; false for anything else.
bool ParseMode(const std::string& text, TMode& mode) {
  size_t colon = std::min(text.find(':'), text.size());
  const std::string base = text.substr(0, colon);
  bool found = false;
  for (const TMode& m : Modes)
    if (m.Name == base) {
      mode = m;
      found = true;
    }
  if (!found) return false;
  mode.Name = text;
  while (colon < text.size()) {
    const size_t next = std::min(text.find(':', colon + 1), text.size());
    const std::string option = text.substr(colon + 1, next - colon - 1);
    colon = next;
    const size_t eq = option.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = option.substr(0, eq), value = option.substr(eq + 1);
    if (key == "copy") {
      if (value == "deferred")
        mode.Copy = TImpostorCopy::Deferred;
      else if (value == "readback")
        mode.Copy = TImpostorCopy::ReadBack;
      else
        return false;
      continue;
    }
    if (key == "map") {
      if (value == "immediate")
        mode.MapDraw = TMapPieceDraw::Immediate;
      else if (value == "arrays")
        mode.MapDraw = TMapPieceDraw::Arrays;
      else if (value == "vertexcolour")
        mode.MapDraw = TMapPieceDraw::VertexColour;
      else
        return false;
      continue;
    }
    if (value != "on" && value != "off") return false;
    const bool on = value == "on";
    if (key == "cull")
      mode.Cull = on;
    else if (key == "cullscenery")
      mode.CullScenery = on;
    else if (key == "gunscissor")
      mode.GunScissor = on;
    else if (key == "reuse")
      mode.Reuse = on;
    else if (key == "skip")
      mode.Skip = on;
    else if (key == "worldfirst")
      mode.WorldFirst = on;
    else if (key == "occlude")
      mode.Occlude = on;
    else
      return false;
  }
  return true;
}

void Select(const TMode& m) {
  RenderShortcuts.LiteralFrame = m.Literal;
  RenderShortcuts.SkipHiddenImpostors = m.Skip;
  RenderShortcuts.ReuseImpostorRenders = m.Reuse && !Fresh;
  RenderShortcuts.OpaqueWorldFirst = m.WorldFirst;
  RenderShortcuts.BrightnessInPlace = m.CurveInPlace;
  ResetViewSettings();
  ViewSettings.RenderScale = m.RenderScale;
  ViewSettings.Brightness = m.Brightness;
  ViewSettings.RenderScaleLinear = m.Linear;
  RenderShortcuts.MapPieceDraw = m.MapDraw;
  RenderShortcuts.CullMapPieces = m.Cull;
  RenderShortcuts.ScissorGunView = m.GunScissor;
  RenderShortcuts.CullScenery = m.CullScenery;
  RenderShortcuts.CullOccluded = m.Occlude;
  RenderShortcuts.ImpostorCopy = m.Copy;
}

struct TRun {
  std::vector<double> Frame, Floor, Drawn, HandedOver, Swapped;
  std::map<std::string, std::vector<double>> FrameByStretch, FloorByStretch;
  std::vector<std::string> Stretches; // in walk order
  TImpostorCounts Counts;
  TMapPieceCounts Pieces;
  TOcclusionCounts Hidden;
  uint64_t WorldFirst = 0;
  size_t Frames = 0;
};

void PlayWalk(const TMode& mode, double stepMs, double untilMs, TRun& run) {
  TWalkReplay walk(DefaultLevelWalk(), true);
  Select(mode);
  ImpostorCounts = {};
  MapPieceCounts = {};
  OcclusionCounts = {};
  const uint64_t worldFirst = WorldFirstFrames;
  TClock::time_point start;
  // Up to here the frame is drawn (finished); the rest of it is the swap.
  // Before the glFinish the game has handed the frame over (its gameplay
  // steps, and RenderFrame with the impostor passes and their waits); what
  // the glFinish adds is the rasteriser finishing the main view.
  walk.Platform->BeforeSwap = [&] {
    run.HandedOver.push_back(MsSince(start));
    glFinish();
    run.Drawn.push_back(MsSince(start));
  };
  for (;;) {
    glFinish();
    start = TClock::now();
    if (walk.ElapsedMs() >= untilMs || !walk.Frame(stepMs)) break;
    glFinish();
    const double frame = MsSince(start);

    const TClock::time_point floorStart = TClock::now();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::function<void()> hook = std::move(walk.Platform->BeforeSwap);
    walk.Platform->BeforeSwap = nullptr;
    walk.Platform->SwapBuffers();
    glFinish();
    walk.Platform->BeforeSwap = std::move(hook);
    run.Floor.push_back(MsSince(floorStart));

    run.Frame.push_back(frame);
    run.Swapped.push_back(frame - run.Drawn.back());
    const std::string what = walk.Current().What;
    if (run.FrameByStretch.find(what) == run.FrameByStretch.end()) run.Stretches.push_back(what);
    run.FrameByStretch[what].push_back(frame);
    run.FloorByStretch[what].push_back(run.Floor.back());
  }
  walk.Platform->BeforeSwap = nullptr;
  run.Frames += static_cast<size_t>(walk.Frames);
  run.Counts.Rendered += ImpostorCounts.Rendered;
  run.Counts.Reused += ImpostorCounts.Reused;
  run.Counts.Skipped += ImpostorCounts.Skipped;
  run.Pieces.Drawn += MapPieceCounts.Drawn;
  run.Pieces.Culled += MapPieceCounts.Culled;
  run.Pieces.Draws += MapPieceCounts.Draws;
  run.Hidden.Pieces += OcclusionCounts.Pieces;
  run.Hidden.Scenery += OcclusionCounts.Scenery;
  run.Hidden.Impostors += OcclusionCounts.Impostors;
  run.WorldFirst += WorldFirstFrames - worldFirst;
  Select(Modes[0]);
}

// Every frame drawn every way, in turns, so that the load of the machine
// weighs on all of them alike: the first way is the game's own frame (its
// gameplay steps, RenderFrame and the swap), each further way draws the same
// frame again and swaps it, then the floor is timed. Only one of the ways
// may reuse renders (a later one would find the pictures of an earlier one).
void PlayWalkPaired(const std::vector<const TMode*>& modes, double stepMs, double untilMs) {
  TWalkReplay walk(DefaultLevelWalk(), true);
  std::vector<std::vector<double>> times(modes.size());
  std::vector<double> floor;
  const auto swap = [&] {
    walk.Platform->SwapBuffers();
    glFinish();
  };
  for (;;) {
    Select(*modes[0]);
    glFinish();
    TClock::time_point start = TClock::now();
    if (walk.ElapsedMs() >= untilMs || !walk.Frame(stepMs)) break;
    glFinish();
    times[0].push_back(MsSince(start));
    for (size_t m = 1; m < modes.size(); ++m) {
      Select(*modes[m]);
      start = TClock::now();
      RenderFrame();
      FinishPicture();
      swap();
      times[m].push_back(MsSince(start));
    }
    start = TClock::now();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    swap();
    floor.push_back(MsSince(start));
  }
  Select(Modes[0]);
  const double f = Median(floor);
  for (size_t m = 0; m < modes.size(); ++m) {
    const double t = Median(times[m]);
    std::printf(
        "summary: walk, paired, %s: frame %.2f ms (%.1f fps), %.2f x the floor (%.2f ms), %.2f x the time of %s; "
        "%d frames\n",
        modes[m]->Name.c_str(), t, 1000 / t, t / f, f, t / Median(times[0]), modes[0]->Name.c_str(), walk.Frames);
  }
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: bench_walk [--step MS] [--repeat N] [--until MS] [--paired] [--fresh] [--modes fast,literal,...|all]\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  double stepMs = 1000.0 / 60;
  int repeat = 1;
  double untilMs = 1e300;
  bool paired = false;
  std::string modes = "fast,literal";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc && arg != "--paired" && arg != "--fresh") return Usage();
    if (arg == "--step")
      stepMs = std::atof(argv[++i]);
    else if (arg == "--repeat")
      repeat = std::atoi(argv[++i]);
    else if (arg == "--until")
      untilMs = std::atof(argv[++i]);
    else if (arg == "--paired")
      paired = true;
    else if (arg == "--fresh")
      Fresh = true;
    else if (arg == "--modes")
      modes = argv[++i];
    else
      return Usage();
  }
  if (!(stepMs > 0 && stepMs < 1000) || repeat < 1) return Usage();
  if (modes == "all") modes = "fast,literal,copy-only,skip-only,reuse-only,world-first-only";

  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("walk: %.0f ms of game time in steps of %.3f ms, 1920 x 1080, LP_NUM_THREADS=%s, load average at start %s",
              WalkMilliseconds(DefaultLevelWalk()), stepMs, threads ? threads : "(unset)",
              [] {
                static char text[64] = "?\n";
                if (FILE* f = std::fopen("/proc/loadavg", "r")) {
                  if (!std::fgets(text, sizeof text, f)) text[0] = 0;
                  std::fclose(f);
                }
                return text;
              }());
  if (paired) {
    std::vector<TMode> owned;
    for (size_t from = 0; from <= modes.size();) {
      const size_t comma = std::min(modes.find(',', from), modes.size());
      const std::string name = modes.substr(from, comma - from);
      from = comma + 1;
      TMode m;
      if (!ParseMode(name, m)) {
        std::fprintf(stderr, "bench_walk: unknown mode '%s'\n", name.c_str());
        return 2;
      }
      owned.push_back(m);
    }
    std::vector<const TMode*> list;
    for (const TMode& m : owned) list.push_back(&m);
    size_t reusing = 0;
    for (const TMode* m : list) reusing += m->Reuse && !Fresh;
    if (list.empty() || reusing > 1) return Usage();
    try {
      PlayWalkPaired(list, stepMs, untilMs);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_walk: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  int status = 0;
  size_t from = 0;
  while (from <= modes.size()) {
    const size_t comma = std::min(modes.find(',', from), modes.size());
    const std::string name = modes.substr(from, comma - from);
    from = comma + 1;
    TMode parsed;
    if (!ParseMode(name, parsed)) {
      std::fprintf(stderr, "bench_walk: unknown mode '%s'\n", name.c_str());
      return 2;
    }
    const TMode* mode = &parsed;
    TRun run;
    try {
      for (int r = 0; r < repeat; ++r) PlayWalk(*mode, stepMs, untilMs, run);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_walk: %s\n", e.what());
      status = 1;
      continue;
    }
    const double frame = Median(run.Frame), floor = Median(run.Floor);
    double worst = 0;
    std::string worstStretch;
    // Each stretch against the floor frames between its own frames: the load
    // of the machine changes over a walk.
    for (const std::string& s : run.Stretches) {
      const double ratio = Median(run.FrameByStretch[s]) / Median(run.FloorByStretch[s]);
      std::printf("walk %s: %-40s %7.2f ms  %5.2f x the floor\n", mode->Name.c_str(), s.c_str(),
                  Median(run.FrameByStretch[s]), ratio);
      if (ratio > worst) {
        worst = ratio;
        worstStretch = s;
      }
    }
    const std::string& first = run.Stretches.front();
    const double start = Median(run.FrameByStretch[first]) / Median(run.FloorByStretch[first]);
    std::printf("summary: walk, %s: frame %.2f ms (%.1f fps), floor %.2f ms: %.2f x the floor; start point %.2f x, "
                "slowest stretch %.2f x (%s), 95th percentile frame %.2f ms; drawn %.2f ms (handed over after %.2f), "
                "swapped %.2f ms; %zu frames, impostor passes %llu "
                "rendered, %llu reused, %llu left out; map pieces first in %llu frames; map pieces per frame %.0f "
                "drawn in %.0f draws, %.0f left out; behind the map per frame %.1f pieces, %.2f plants and "
                "decorations, %.2f impostor passes\n",
                mode->Name.c_str(), frame, 1000 / frame, floor, frame / floor, start, worst, worstStretch.c_str(),
                Quantile(run.Frame, 0.95), Median(run.Drawn), Median(run.HandedOver), Median(run.Swapped), run.Frames,
                static_cast<unsigned long long>(run.Counts.Rendered),
                static_cast<unsigned long long>(run.Counts.Reused), static_cast<unsigned long long>(run.Counts.Skipped),
                static_cast<unsigned long long>(run.WorldFirst), PerFrame(run.Pieces.Drawn, run.Frames),
                PerFrame(run.Pieces.Draws, run.Frames), PerFrame(run.Pieces.Culled, run.Frames),
                PerFrame(run.Hidden.Pieces, run.Frames), PerFrame(run.Hidden.Scenery, run.Frames),
                PerFrame(run.Hidden.Impostors, run.Frames));
    std::printf("figure: walk.%s.frame %.6f\nfigure: walk.%s.floor %.6f\n", mode->Name.c_str(), frame / 1000,
                mode->Name.c_str(), floor / 1000);
    std::fflush(stdout);
  }
  return status;
}
