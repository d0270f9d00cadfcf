// The frame clock and the pause of the frame loop, on the scripted clock.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "app/ShellState.h"
#include "app/Unit1.h"
#include "assets/Startup.h"
#include "platform/ScriptedPlatform.h"

namespace {

struct TBareForm : TForm1 {
  TBareForm() { OnCreate = nullptr; }
};

class FrameClock : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGameState();
    P = &UseScriptedPlatform();
    TBareForm* form = nullptr;
    Application.CreateForm(form);
    Owned.reset(form);
    Form1 = form;
    // As the map start does: the time origin of ElapsedTime.
    StartCounter = P->CounterValue;
    CounterFrequency = P->Frequency;
    GameMap = std::make_unique<TMap>();
    GraphicsEnabled = false;
  }
  void TearDown() override {
    Application.MainForm = nullptr;
    Form1 = nullptr;
    GraphicsEnabled = true;
    ResetGameState();
  }
  TScriptedPlatform* P = nullptr;
  std::unique_ptr<TForm1> Owned;
};

TEST_F(FrameClock, TimeFactorIsTheTimeSinceTheLastClockUpdateInUnitsOf130ms) {
  struct Case {
    int64_t Microseconds;
    double Factor;
  };
  // The first frame measures from the map start (LastFrameTime is 0).
  const Case cases[] = {{260000, 2.0}, {130000, 1.0}, {13000000, 100.0}, {16667, 1667 / 13000.0}, {0, 0.0}};
  for (const Case& c : cases) {
    P->AdvanceMicroseconds(c.Microseconds);
    Form1->UpdateFrameClock();
    EXPECT_DOUBLE_EQ(TimeFactor, c.Factor) << c.Microseconds << " us";
    EXPECT_EQ(LastFrameTime, ElapsedTime());
  }
}

TEST_F(FrameClock, TickNowIsTakenOnceAtTheFrameStartAndWrapsLikeTheSystemTick) {
  P->Tick = 0xFFFFFFF0u;
  Form1->UpdateFrameClock();
  EXPECT_EQ(TickNow, -16);
  P->AdvanceMs(500);
  EXPECT_EQ(TickNow, -16);
  Form1->UpdateFrameClock();
  EXPECT_EQ(TickNow, 484);
}

TEST_F(FrameClock, ElapsedTimeRoundsHalvesToEven) {
  P->Frequency = 200000; // one count is half a 10-microsecond unit
  struct Case {
    int64_t Counts;
    int64_t Units;
  };
  const Case cases[] = {{1, 0},   {3, 2},   {5, 2},   {7, 4},      {-1, 0},
                        {-3, -2}, {4, 2},   {200001, 100000}, {200003, 100002}, {-200003, -100002}};
  for (const Case& c : cases) {
    P->CounterValue = StartCounter + c.Counts;
    EXPECT_EQ(ElapsedTime(), c.Units) << c.Counts << " counts";
  }
  EXPECT_EQ(CounterFrequency, 200000); // refreshed by every call
}

TEST_F(FrameClock, StaysSteadyPastTheSixHoursOfA32BitCountAndOnVeryLongRuns) {
  // 10 MHz: 100 counts per unit. Start 50 ms before the unit count passes
  // 2^31 and step 10 ms at a time across it.
  P->CounterValue = StartCounter + (int64_t{1} << 31) * 100 - 500000;
  Form1->UpdateFrameClock();
  for (int i = 0; i < 10; ++i) {
    P->AdvanceMs(10);
    Form1->UpdateFrameClock();
    EXPECT_DOUBLE_EQ(TimeFactor, 1000 / 13000.0) << "frame " << i;
  }
  EXPECT_GT(LastFrameTime, INT32_MAX);

  // A hundred years of counts times 100000 would not fit in 64 bits.
  const int64_t seconds = int64_t{100} * 365 * 86400;
  P->CounterValue = StartCounter + seconds * P->Frequency + 5;
  EXPECT_EQ(ElapsedTime(), seconds * 100000);
}

TEST_F(FrameClock, CounterJumpsOfADemoGiveAHugeTimeFactorWithoutOverflow) {
  // A crafted demo: frequency 1 and counters that leap by 2^62 each way, so
  // that the two readings of a frame lie near either end of the 64-bit range
  // (UBSan in CI catches an overflow).
  P->Frequency = 1;
  StartCounter = 0;
  const int64_t far = int64_t{1} << 62;
  for (int64_t counter : {-far, far, -far, INT64_MAX, INT64_MIN}) {
    P->CounterValue = counter;
    const int64_t before = LastFrameTime;
    Form1->UpdateFrameClock();
    const long double expected =
        (static_cast<long double>(ElapsedTime()) - static_cast<long double>(before)) / 13000.0L;
    EXPECT_DOUBLE_EQ(TimeFactor, static_cast<double>(expected)) << counter;
    EXPECT_TRUE(std::isfinite(TimeFactor));
  }
}

TEST_F(FrameClock, NothingRunsWhileTheWindowIsInactiveOrMinimised) {
  for (bool minimised : {false, true}) {
    SCOPED_TRACE(minimised ? "minimised" : "inactive");
    P->Active = minimised;
    P->Minimised = minimised;
    P->AdvanceMs(13000);
    P->Cursor = {400, 300};
    P->Hold(VK_W, true);
    const int32_t tickBefore = TickNow;
    const double factorBefore = TimeFactor;
    bool done = true;
    Form1->FrameLoop(done);
    EXPECT_TRUE(done);
    EXPECT_EQ(TickNow, tickBefore);
    EXPECT_EQ(TimeFactor, factorBefore);
    EXPECT_EQ(MouseYaw, 0.0);
    EXPECT_EQ(PlayerX, 0.0);
    EXPECT_EQ(PlayerZ, 0.0);
    P->Hold(VK_W, false);
  }

  // Back in front: the one frame that follows covers the whole pause.
  P->Active = true;
  P->Minimised = false;
  P->Cursor = {0, 0};
  bool done = true;
  Form1->FrameLoop(done);
  EXPECT_FALSE(done);
  EXPECT_DOUBLE_EQ(TimeFactor, 200.0);
  EXPECT_EQ(TickNow, static_cast<int32_t>(P->Tick));
  EXPECT_EQ(P->SwapCount, 0); // no picture without graphics
}

// Focus coming back and the window changing under the cursor: the frame
// after takes the cursor's place anew instead of turning. Before the first
// frame neither does (the first frame measures from (0, 0) as always).
TEST_F(FrameClock, TheFrameAfterAPauseOrAWindowChangeTakesTheCursorAnew) {
  bool done = true;
  P->Screen = {1920, 1080};
  ViewWidth = 1920;
  ViewHeight = 1080;
  P->Cursor = {960, 540};
  PlayerHealth = 100; // alive: a dead player's view is frozen
  P->Active = false;
  Form1->FrameLoop(done); // not in front yet at start-up
  P->Active = true;
  Form1->FrameLoop(done);
  EXPECT_EQ(MouseYaw, 120) << "the first frame measures from (0, 0)";

  struct {
    const char* What;
    bool Pause, Minimise;
    TRect Window; // Width 0: the screen cover, not followed
  } cases[] = {
      {"focus lost", true, false, {}},
      {"minimised", false, true, {}},
      {"into a window (Alt+Enter)", false, false, {320, 180, 1280, 720}},
      {"window moved", false, false, {100, 100, 1280, 720}},
      {"window resized", false, false, {100, 100, 1000, 720}},
  };
  for (const auto& c : cases) {
    P->Active = !c.Pause;
    P->Minimised = c.Minimise;
    if (c.Window.Width > 0) {
      Shell.ViewFollowsWindow = true;
      P->Window = c.Window;
    }
    const double yaw = MouseYaw;
    P->Cursor.X += 40; // moved elsewhere, or the window moved under it
    Form1->FrameLoop(done);
    P->Active = true;
    P->Minimised = false;
    P->AdvanceMs(16);
    Form1->FrameLoop(done);
    EXPECT_EQ(MouseYaw, yaw) << c.What;
    EXPECT_FALSE(MouseRetake) << c.What;
    P->Cursor.X += 8;
    Form1->FrameLoop(done);
    EXPECT_EQ(MouseYaw, yaw + 1) << c.What << ": the next frame turns as ever";
  }
  Shell.ViewFollowsWindow = false;
}

} // namespace
