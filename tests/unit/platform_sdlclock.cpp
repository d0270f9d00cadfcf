// The SDL backend's clock: a millisecond tick counted from boot (not from
// program start) and a high-resolution counter that keeps pace with it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Platform.h"

TEST(SdlClock, TickCountsFromBootAndCounterKeepsPaceWithIt) {
  std::unique_ptr<TPlatformBackend> sdl = MakeSdlBackend();
  ASSERT_NE(sdl, nullptr);
  const uint32_t tick0 = sdl->TickCount();
  const int64_t counter0 = sdl->Counter();
  const int64_t frequency = sdl->CounterFrequency();
  ASSERT_GT(frequency, 0);
  // A tick based at program start would be a few milliseconds here; the
  // machine has been up for longer than this test program.
  EXPECT_GT(tick0, 1000u);

  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const int64_t tickMs = TickDiff(sdl->TickCount(), tick0);
  const int64_t counterMs = (sdl->Counter() - counter0) * 1000 / frequency;
  EXPECT_GE(tickMs, 119);
  EXPECT_LT(tickMs, 5000);
  EXPECT_NEAR(static_cast<double>(counterMs), static_cast<double>(tickMs), 3.0);
}
