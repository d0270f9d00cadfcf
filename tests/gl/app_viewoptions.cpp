// The window options as the player sees them: the whole game started on the
// built content pack in a real (hidden) GL window, one frame drawn. In a
// window of its own the view and the projection take the window's size and
// the aiming point sits in the window's middle; by default the view is the
// screen's; the frame counter stands in the top-right corner and changes
// nothing else.
#include <gtest/gtest.h>

#include <array>
#include <functional>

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

struct TFrame {
  TFrameImage Image;
  Rgba At(int x, int yFromTop) const {
    const uint8_t* p = &Image.Pixels[(static_cast<size_t>(yFromTop) * Image.Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Starts the game with the options and draws its first frame.
TFrame FirstFrame(const TGameOptions& options, bool counter) {
  ResetGameState();
  TScriptedPlatform& p = UseScriptedPlatform();
  p.WithGL = true;
  p.Screen = {1920, 1080};
  TFrame frame;
  p.BeforeSwap = [&] { frame.Image = ReadBackBuffer(); };
  GraphicsEnabled = true;
  Application.Initialize();
  Application.ExeName = std::string(VRESK_BIN_DIR) + "/vresk";
  SeedRandom(1);
  Application.CreateForm(Form1);
  ApplyViewOptions(options);
  Shell.ShowFrameCounter = counter;
  p.AdvanceMs(16);
  Application.ProcessOnce(false);
  CloseMainForm();
  UseScriptedPlatform();
  return frame;
}

bool IsBlack(Rgba c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }

TEST(ViewOptions, AWindowOfItsOwnGivesTheViewItsSize) {
  struct {
    bool Windowed;
    int Width, Height;
  } cases[] = {{false, 1920, 1080}, {true, 800, 600}, {true, 1024, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    TGameOptions o;
    o.Windowed = c.Windowed;
    o.WindowWidth = c.Width;
    o.WindowHeight = c.Height;
    const TFrame f = FirstFrame(o, false);
    ASSERT_EQ(f.Image.Width, c.Width);
    ASSERT_EQ(f.Image.Height, c.Height);
    // The aiming point: two black pixels at the middle (y counted from the
    // bottom in GL, so the row just below the middle from the top).
    const int cx = c.Width / 2, cy = c.Height - c.Height / 2 - 1;
    EXPECT_TRUE(IsBlack(f.At(cx, cy)) || IsBlack(f.At(cx - 1, cy)) || IsBlack(f.At(cx, cy + 1)))
        << "no aiming point in the middle of the view";
  }
}

TEST(ViewOptions, TheFrameCounterStandsInTheTopRightCorner) {
  TGameOptions o;
  o.Windowed = true;
  o.WindowWidth = 800;
  o.WindowHeight = 600;
  const TFrame without = FirstFrame(o, false);
  const TFrame with = FirstFrame(o, true);
  int yellow = 0, changedElsewhere = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgba a = without.At(x, y), b = with.At(x, y);
      if (a == b) continue;
      if (y < 40 && x >= 600)
        yellow += b[0] > 200 && b[1] > 200 && b[2] < 60;
      else
        ++changedElsewhere;
    }
  EXPECT_GT(yellow, 50);
  EXPECT_EQ(changedElsewhere, 0) << "the counter changed the picture outside its corner";
}

} // namespace
