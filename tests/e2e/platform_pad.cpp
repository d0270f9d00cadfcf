// The SDL backend's game controller, on a virtual one: plugged in
// while the game runs it is taken up, its sticks hold keys and its right
// stick looks, A and Start press Space and Pause, and unplugged it lets go of
// everything; plugged in again it works again, the same with the keyboard's
// keys bound elsewhere. Off, nothing of it is read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/KeyBindings.h"
#include "platform/Pad.h"
#include "platform/VirtualPad.h"
#include "platform/Platform.h"
#include "support/Processes.h"
#include "support/SdlWindow.h"

namespace {

using namespace std::chrono_literals;

TEST(SdlPad, AControllerPluggedInWhilePlayingHoldsKeysLooksAndLetsGoWhenUnplugged) {
  TXServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  std::string error;
  ASSERT_TRUE(OpenSdlWindow(x, "pad", error)) << error;
  TPlatformBackend& p = PlatformBackend();
  std::vector<int> keyDowns;
  std::vector<bool> spaceHeldAtKeyDown;
  TWindowEvents sink;
  sink.KeyDown = [&](int vk) {
    keyDowns.push_back(vk);
    spaceHeldAtKeyDown.push_back(p.KeyHeld(VK_SPACE));
  };
  ASSERT_TRUE(WaitUntilActive(p, sink));
  p.SetPad(true, 0.25);
  auto pump = [&] {
    for (int i = 0; i < 3; ++i) p.PumpEvents(false, sink);
  };

  for (int plug = 0; plug < 2; ++plug) {
    SCOPED_TRACE(plug == 0 ? "plugged in" : "plugged in again, with other keys");
    if (plug == 1) {
      // The pad drives the actions whatever keys they are on.
      TKeyBindings keys = DefaultKeyBindings();
      keys.Keys[static_cast<size_t>(TAction::Forward)] = {VK_UP};
      keys.Keys[static_cast<size_t>(TAction::Fire)] = {VK_CONTROL};
      keys.Keys[static_cast<size_t>(TAction::Jump)] = {VK_RBUTTON};
      keys.Keys[static_cast<size_t>(TAction::Pause)] = {0x72};
      p.SetKeyBindings(keys);
    }
    TVirtualPad pad;
    ASSERT_TRUE(pad.Plug(error)) << error;
    pump();
    pad.SetAxis(TPadAxis::LeftY, -30000);
    pad.SetAxis(TPadAxis::RightX, 32767);
    pad.SetAxis(TPadAxis::RightTrigger, 32767);
    pump();
    EXPECT_TRUE(p.KeyHeld(VK_W));
    EXPECT_FALSE(p.KeyHeld(VK_S));
    EXPECT_TRUE(p.KeyHeld(VK_LBUTTON));
    EXPECT_EQ(p.PadLook().X, 32767);
    EXPECT_EQ(p.PadLook().Y, 0);

    keyDowns.clear();
    spaceHeldAtKeyDown.clear();
    pad.SetButton(PadA, true);
    pad.SetButton(PadStart, true);
    pad.SetButton(PadB, true);
    pump();
    EXPECT_EQ(keyDowns, (std::vector<int>{VK_SPACE, VK_PAUSE}));
    EXPECT_EQ(spaceHeldAtKeyDown, (std::vector<bool>{true, true}));
    EXPECT_TRUE(p.KeyHeld(VK_PAUSE));
    pad.SetButton(PadA, false);
    pump();
    EXPECT_FALSE(p.KeyHeld(VK_SPACE));

    // Unplugged with everything held: nothing stays held.
    pad.Unplug();
    pump();
    for (int vk : {VK_W, VK_LBUTTON, VK_PAUSE}) EXPECT_FALSE(p.KeyHeld(vk)) << vk;
    EXPECT_EQ(p.PadLook().X, 0);
  }

  // Turned off, a controller plugged in holds nothing.
  p.SetPad(false, 0.25);
  TVirtualPad pad;
  ASSERT_TRUE(pad.Plug(error)) << error;
  pad.SetAxis(TPadAxis::LeftY, -30000);
  pump();
  EXPECT_FALSE(p.KeyHeld(VK_W));
  EXPECT_EQ(p.PadLook().X, 0);
}

} // namespace
