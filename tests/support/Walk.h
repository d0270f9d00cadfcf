// A recorded walk through the default level and its replay through the real
// game: the start-up of the built content pack on the scripted platform with
// a real GL window, then one turn of the application loop per frame (key-down
// events, FrameLoop with every gameplay step, RenderFrame and the swap), the
// keys and the mouse set from the walk. The drawing tests compare the
// literal and the fast frames along it; bench_walk times it.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "app/Unit1.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "support/CloseForm.h"

// One stretch of the walk: these keys held for Ms milliseconds of game time
// while the view turns at a steady rate (positive yaw turns left, positive
// pitch looks up).
struct TWalkStep {
  double Ms;
  std::vector<int> Keys;
  double YawPerSecond = 0, PitchPerSecond = 0;
  const char* What = "";
};

// From the start point north across the plaza, the two monsters by the grand
// stair shot on the way; round on the spot, up the stair into the court with
// its hunters, a look up at the bridge and down again, then back south, west
// through the forge door and round once more. Standing, turning, walking,
// running, shooting and gore are all in it; the player dies near its end.
inline const std::vector<TWalkStep>& DefaultLevelWalk() {
  static const std::vector<TWalkStep> walk = {
      {1000, {}, 0, 0, "the start point, still"},
      {4000, {}, 90, 0, "a full turn on the spot"},
      {1000, {}, 38, 0, "turning to the first monster"},
      {1250, {VK_W}, 0, 0, "up to it"},
      {3000, {VK_LBUTTON}, 0, 0, "shooting it"},
      {1000, {}, -136, 0, "turning to the second monster"},
      {1450, {VK_W}, 0, 0, "across to it"},
      {3000, {VK_LBUTTON}, 0, 0, "shooting it"},
      {1000, {}, 85, 10, "north again, looking up"},
      {2000, {VK_W, VK_SHIFT}, 0, -10, "running up the grand stair"},
      {3000, {VK_LBUTTON}, 0, 0, "the court's hunters come, shooting"},
      {1500, {VK_A}, 40, -5, "sideways, looking down"},
      {2000, {}, -180, 0, "round, still"},
      {2000, {VK_W, VK_D}, 45, 0, "diagonally, turning"},
  };
  return walk;
}

inline double WalkMilliseconds(const std::vector<TWalkStep>& walk) {
  double ms = 0;
  for (const TWalkStep& s : walk) ms += s.Ms;
  return ms;
}

// Starts the game as the program does, on a scripted platform whose window
// is real (shown when Visible, as the game's is; hidden otherwise), and walks.
class TWalkReplay {
public:
  // DataDir holds the data/ directory (the built content pack by default).
  TWalkReplay(const std::vector<TWalkStep>& walk, bool visible, int width = 1920, int height = 1080,
              const std::string& dataDir = VRESK_BIN_DIR)
      : Walk(walk) {
    const std::string& bin = dataDir;
    if (!std::filesystem::exists(bin + "/data/Maps/E1M1"))
      throw std::runtime_error("no content pack under " + bin + "/data: build the vresk_data target first");
    ResetGameState();
    Platform = &UseScriptedPlatform();
    Platform->WithGL = true;
    Platform->VisibleGL = visible;
    Platform->Screen = {width, height};
    Platform->Active = true;
    GraphicsEnabled = true;
    Application.ExeName = bin + "/vresk";
    Application.OnIdle = nullptr;
    Form1 = nullptr;
    SeedRandom(1);
    Application.CreateForm(Form1);
    if (!Application.OnIdle)
      throw std::runtime_error("the game did not start: " + Platform->LastDialogText);
    // The cursor starts in the middle: no turn in the first frame.
    LastMouseX = Platform->Cursor.X;
    LastMouseY = Platform->Cursor.Y;
  }

  ~TWalkReplay() {
    CloseMainForm();
    ResetGameState();
    UseScriptedPlatform(); // closes the window and its context
  }

  TWalkReplay(const TWalkReplay&) = delete;
  TWalkReplay& operator=(const TWalkReplay&) = delete;

  // Plays the next frame, StepMs of game time after the last one: the input
  // of the walk at that time, then one turn of the application loop. False
  // once the walk is over (nothing is played then).
  bool Frame(double stepMs) {
    if (Elapsed >= WalkMilliseconds(Walk)) return false;
    Elapsed += stepMs;
    SetInput();
    Platform->AdvanceMicroseconds(static_cast<int64_t>(std::llround(stepMs * 1000)));
    Application.ProcessOnce(false);
    ++Frames;
    return true;
  }

  // The stretch of the walk being played.
  const TWalkStep& Current() const { return Walk[Index]; }
  double ElapsedMs() const { return Elapsed; }

  TScriptedPlatform* Platform = nullptr;
  int Frames = 0;

private:
  void SetInput() {
    // Where the walk is at the end of this frame's step.
    double start = 0;
    Index = 0;
    while (Index + 1 < Walk.size() && start + Walk[Index].Ms <= Elapsed) start += Walk[Index++].Ms;
    const TWalkStep& s = Walk[Index];
    for (int key : {VK_W, VK_A, VK_S, VK_D, VK_SHIFT, VK_LBUTTON}) {
      bool held = false;
      for (int k : s.Keys) held = held || k == key;
      const bool was = Platform->HeldKeys.count(key) != 0;
      Platform->Hold(key, held);
      // A real window reports each new press of a keyboard key.
      if (held && !was && key != VK_LBUTTON) Platform->QueueKeyDown(key);
    }
    // The view turns at 8 cursor pixels per degree; whole pixels are sent,
    // the rest carried on.
    Turned[0] += s.YawPerSecond * (Elapsed - LastInput) / 1000 * -8;
    Turned[1] += s.PitchPerSecond * (Elapsed - LastInput) / 1000 * -8;
    const int32_t dx = static_cast<int32_t>(std::lround(Turned[0])), dy = static_cast<int32_t>(std::lround(Turned[1]));
    Turned[0] -= dx;
    Turned[1] -= dy;
    Platform->Cursor.X += dx;
    Platform->Cursor.Y += dy;
    LastInput = Elapsed;
  }

  std::vector<TWalkStep> Walk;
  size_t Index = 0;
  double Elapsed = 0, LastInput = 0;
  double Turned[2] = {0, 0};
};
