// The SDL backend's clock: a millisecond tick counted from boot (not from
// program start) and a high-resolution counter that keeps pace with it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Platform.h"

TEST(SdlClock, TickCountsFromBootAndCounterKeepsPaceWithIt) {
  std::unique_ptr<TPlatformBackend> sdl = MakeSdlBackend();
  ASSERT_NE(sdl, nullptr);
  // Each tick reading is bracketed by two counter readings, so that a busy
  // machine pausing the test between them cannot make the clocks disagree.
  const int64_t frequency = sdl->CounterFrequency();
  ASSERT_GT(frequency, 0);
  const int64_t before0 = sdl->Counter();
  const uint32_t tick0 = sdl->TickCount();
  const int64_t after0 = sdl->Counter();
  // A tick based at program start would be a few milliseconds here; the
  // machine has been up for longer than this test program.
  EXPECT_GT(tick0, 1000u);

  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const int64_t before1 = sdl->Counter();
  const int64_t tickMs = TickDiff(sdl->TickCount(), tick0);
  const int64_t after1 = sdl->Counter();
  EXPECT_GE(tickMs, 119);
  EXPECT_LT(tickMs, 5000);
  // The tick moves in whole milliseconds: allow one either way.
  const double shortest = static_cast<double>(before1 - after0) * 1000 / static_cast<double>(frequency);
  const double longest = static_cast<double>(after1 - before0) * 1000 / static_cast<double>(frequency);
  EXPECT_GE(static_cast<double>(tickMs), shortest - 1.0);
  EXPECT_LE(static_cast<double>(tickMs), longest + 1.0);
}
