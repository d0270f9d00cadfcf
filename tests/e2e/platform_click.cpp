// The SDL backend under real X input: a click whose press and release both
// arrive between two frames still counts as held for exactly one frame, so
// that a short click is never lost at a low frame rate; the cursor is where
// the pointer is, also after the window moved under it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "support/Processes.h"
#include "support/SdlWindow.h"

namespace {

using namespace std::chrono_literals;

TEST(SdlInput, AClickBetweenTwoFramesIsHeldForOneFrame) {
  TXServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  std::string error;
  ASSERT_TRUE(OpenSdlWindow(x, "click", error)) << error;
  TPlatformBackend& p = PlatformBackend();
  const TWindowEvents sink;
  ASSERT_TRUE(WaitUntilActive(p, sink));

  // One turn of the game's loop per pump; the click (press and release in
  // one xdotool call, microseconds apart) comes in between two of them.
  for (const char* click : {"xdotool mousemove 100 100 mousedown 1 mouseup 1", "xdotool click 1"}) {
    SCOPED_TRACE(click);
    p.PumpEvents(false, sink);
    ASSERT_FALSE(p.KeyHeld(VK_LBUTTON));
    x.Shell(click);
    int heldFrames = 0;
    for (int frame = 0; frame < 50; ++frame) {
      std::this_thread::sleep_for(20ms);
      p.PumpEvents(false, sink);
      heldFrames += p.KeyHeld(VK_LBUTTON) ? 1 : 0;
    }
    EXPECT_EQ(heldFrames, 1);
  }

  // A held button is held as long as it is down, and no longer.
  x.Shell("xdotool mousedown 1");
  for (int i = 0; i < 100 && !p.KeyHeld(VK_LBUTTON); ++i) {
    std::this_thread::sleep_for(10ms);
    p.PumpEvents(false, sink);
  }
  for (int frame = 0; frame < 5; ++frame) {
    std::this_thread::sleep_for(20ms);
    p.PumpEvents(false, sink);
    EXPECT_TRUE(p.KeyHeld(VK_LBUTTON)) << "frame " << frame;
  }
  x.Shell("xdotool mouseup 1");
  std::this_thread::sleep_for(100ms);
  p.PumpEvents(false, sink);
  EXPECT_FALSE(p.KeyHeld(VK_LBUTTON));
}

TEST(SdlInput, TheCursorStaysWhereThePointerIsWhenTheWindowMovesUnderIt) {
  TXServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  std::string error;
  ASSERT_TRUE(OpenSdlWindow(x, "cursor", error)) << error;
  TPlatformBackend& p = PlatformBackend();
  const TWindowEvents sink;
  ASSERT_TRUE(WaitUntilActive(p, sink));
  auto settle = [&] {
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(20ms);
      p.PumpEvents(false, sink);
    }
  };
  x.Shell("xdotool mousemove 300 200");
  settle();
  EXPECT_EQ(p.CursorPos().X, 300);
  EXPECT_EQ(p.CursorPos().Y, 200);
  // The window moves, the pointer stays: the reading must not follow the
  // window (it would turn the view by the move).
  p.SetWindowBounds({200, 150, 640, 480});
  settle();
  ASSERT_EQ(p.WindowBounds().Left, 200);
  EXPECT_EQ(p.CursorPos().X, 300);
  EXPECT_EQ(p.CursorPos().Y, 200);
  // Outside the window the reading goes on with the pointer.
  x.Shell("xdotool mousemove 1500 900");
  settle();
  EXPECT_EQ(p.CursorPos().X, 1500);
  EXPECT_EQ(p.CursorPos().Y, 900);
  p.SetCursorPos(400, 300);
  EXPECT_EQ(p.CursorPos().X, 400) << "a warp is read back at once";
  EXPECT_EQ(p.CursorPos().Y, 300);
}

} // namespace
