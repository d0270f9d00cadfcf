// The corner notice of a failed recording: the whole game on the built
// content pack in a hidden GL window, a recording whose file takes no more
// bytes. The first frame after the failure shows the notice in the top-right
// corner, in place of the frame counter, and changes nothing else.
#include <gtest/gtest.h>

#include <array>

#include "app/Options.h"
#include "app/Screenshot.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "support/CloseForm.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

Rgba At(const TFrameImage& image, int x, int y) {
  const uint8_t* p = &image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// The game's first frame in an 800 x 600 window, with the notice set (as the
// recorder's error report sets it) and the frame counter on or off.
TFrameImage FirstFrame(const std::string& notice, bool counter) {
  ResetGameState();
  TScriptedPlatform& p = UseScriptedPlatform();
  p.WithGL = true;
  TFrameImage image;
  p.BeforeSwap = [&] { image = ReadBackBuffer(); };
  GraphicsEnabled = true;
  Application.Initialize();
  Application.ExeName = std::string(VRESK_BIN_DIR) + "/vresk";
  SeedRandom(1);
  Application.CreateForm(Form1);
  TGameOptions o;
  o.Windowed = true;
  o.WindowWidth = 800;
  o.WindowHeight = 600;
  ApplyViewOptions(o);
  Shell.CornerNotice = notice;
  Shell.ShowFrameCounter = counter;
  p.AdvanceMs(16);
  Application.ProcessOnce(false);
  CloseMainForm();
  UseScriptedPlatform();
  return image;
}

TEST(CornerNotice, StandsInTheTopRightCornerInPlaceOfTheFrameCounter) {
  const TFrameImage plain = FirstFrame("", false);
  const TFrameImage noticed = FirstFrame("Recording failed", false);
  ASSERT_EQ(noticed.Width, 800);
  ASSERT_EQ(noticed.Height, 600);
  int yellow = 0, changedElsewhere = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgba a = At(plain, x, y), b = At(noticed, x, y);
      if (a == b) continue;
      if (y < 40 && x >= 400)
        yellow += b[0] > 200 && b[1] > 200 && b[2] < 60;
      else
        ++changedElsewhere;
    }
  EXPECT_GT(yellow, 200);
  EXPECT_EQ(changedElsewhere, 0) << "the notice changed the picture outside its corner";
  // With the frame counter on, the notice stands there alone.
  EXPECT_TRUE(FirstFrame("Recording failed", true).Pixels == noticed.Pixels);
}

} // namespace
