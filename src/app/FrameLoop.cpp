// One frame per idle call: the clock, then every per-frame step in its fixed
// order, then the picture. Each step sees what the earlier ones wrote.
#include <cmath>
#include <limits>

#include "app/CornerNotice.h"
#include "app/FrameCounter.h"
#include "app/Screenshot.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "assets/Startup.h"
#include "game/Animation.h"
#include "game/Combat.h"
#include "game/Controls.h"
#include "game/Monsters.h"
#include "game/Physics.h"
#include "game/WeaponBob.h"
#include "render/Frame.h"
#include "render/Hud.h"
#include "sound/Sound.h"

void TForm1::FrameLoop(bool& done) {
  // Paused: the game state stays as it is and the application sleeps until
  // the next event (done is left set).
  if (PlatformBackend().WindowMinimised() || !Active()) return;
  FollowWindow();
  UpdateFrameClock();
  MouseLook();
  PlayerControls();
  UpdateMonsters();
  UpdatePhysics();
  AnimateEntities();
  UpdateCombat();
  UpdateWeaponBob();
  UpdateSound();
  if (GraphicsEnabled) {
    RenderFrame();
    if (const std::string notice = CornerNoticeText(); !notice.empty())
      DrawCornerText(notice);
    else if (Shell.ShowFrameCounter)
      DrawFrameCounter();
    ScreenshotBeforePresent();
    PresentFrame();
  }
  done = false;
}

namespace {
// ElapsedTime counts 10-microsecond units.
constexpr int64_t ElapsedUnitsPerSecond = 100000;
constexpr double ElapsedUnitsPerTimeFactor = TimeFactorMs * ElapsedUnitsPerSecond / 1000;

// later - earlier as a double. Exact whenever it fits in 64 bits, as the
// readings of any real clock do; a wild reading (a crafted demo's counter)
// goes through long double instead of overflowing.
double TimeDifference(int64_t later, int64_t earlier) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(later, earlier, &difference)) return static_cast<double>(difference);
  return static_cast<double>(static_cast<long double>(later) - static_cast<long double>(earlier));
}
} // namespace

void TForm1::UpdateFrameClock() {
  TickNow = static_cast<int32_t>(GetTickCount());
  const int64_t elapsed = ElapsedTime();
  TimeFactor = TimeDifference(elapsed, LastFrameTime) / ElapsedUnitsPerTimeFactor;
  // A second reading: the moment between the two belongs to no frame.
  LastFrameTime = ElapsedTime();
}

int64_t ElapsedTime() {
  CounterFrequency = HighResFrequency();
  if (CounterFrequency <= 0) return 0;
  const int64_t counts =
      static_cast<int64_t>(static_cast<uint64_t>(HighResCounter()) - static_cast<uint64_t>(StartCounter));
  // Whole seconds and the remainder apart, so that counts × 100000 cannot
  // overflow however long the game runs; the whole seconds are exact, and
  // rounding the remainder's share rounds the sum.
  const int64_t seconds = counts / CounterFrequency;
  const int64_t rest = counts % CounterFrequency;
  constexpr int64_t Units = ElapsedUnitsPerSecond;
  constexpr int64_t MaxSeconds = std::numeric_limits<int64_t>::max() / Units - 1;
  if (seconds > MaxSeconds) return MaxSeconds * Units;
  if (seconds < -MaxSeconds) return -MaxSeconds * Units;
  const long double share = static_cast<long double>(rest) * Units / static_cast<long double>(CounterFrequency);
  return seconds * Units + static_cast<int64_t>(std::nearbyint(share));
}
