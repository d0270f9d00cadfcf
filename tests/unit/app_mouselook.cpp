// Mouse look: yaw and pitch from cursor movement, the re-centring warps and
// the pitch clamp; the relative mouse; the reference taken anew; the game
// controller's look stick. Lives with the shell's tests because MouseLook is a
// method of the main form.
#include "app/Unit1.h"
#include "platform/ScriptedPlatform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/ShellState.h"

namespace {
constexpr int32_t CX = 960, CY = 540;

class MouseLookTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGameState();
    Platform = &UseScriptedPlatform();
    ViewWidth = 1920;
    ViewHeight = 1080;
  }
  void TearDown() override {
    ResetGameState();
    ResetShellState();
  }
  void Look(TPoint cursor) {
    Platform->Cursor = cursor;
    Form.MouseLook();
  }
  // Reset the view and make P the current reference, as after a still frame.
  void RestAt(TPoint p) {
    MouseYaw = MousePitch = 0;
    LastMouseX = p.X;
    LastMouseY = p.Y;
    Platform->Cursor = p;
  }

  TScriptedPlatform* Platform = nullptr;
  TForm1 Form;
};

TEST_F(MouseLookTest, FirstFrameMeasuresFromTheOrigin) {
  Look({CX, CY});
  EXPECT_EQ(MouseYaw, 120);
  EXPECT_EQ(MousePitch, 67.5);
  EXPECT_EQ(CameraYaw, -120);
  EXPECT_EQ(CameraPitch, -67.5);
  EXPECT_EQ(LastMouseX, CX);
  EXPECT_EQ(LastMouseY, CY);
  EXPECT_EQ(Platform->Cursor.X, CX) << "inside the band: not warped";
  EXPECT_EQ(Platform->Cursor.Y, CY);
}

TEST_F(MouseLookTest, RecentringWarpsAndShiftsTheReference) {
  struct {
    const char* What;
    TPoint P;
    TPoint Warp;       // cursor after the frame
    int32_t NextDX, NextDY; // pixels the next still frame reads
  } cases[] = {
      {"a: left of the band", {CX - 100, CY}, {CX + 99, CY}, -1, 0},
      {"a: far left", {CX - 400, CY + 20}, {CX + 99, CY + 20}, -1, 0},
      {"left edge of the band is inside", {CX - 99, CY}, {CX - 99, CY}, 0, 0},
      {"b: right edge is outside", {CX + 99, CY}, {CX - 99, CY}, 2, 0},
      {"b: far right", {CX + 300, CY}, {CX - 99, CY}, CX + 101 - (CX + 300), 0},
      {"just inside on the right", {CX + 98, CY}, {CX + 98, CY}, 0, 0},
      {"c: above the band", {CX, CY - 101}, {CX, CY + 99}, 0, 0},
      {"c: far above", {CX, CY - 150}, {CX, CY + 99}, 0, 49},
      {"top edge of the band is inside", {CX, CY - 100}, {CX, CY - 100}, 0, 0},
      {"d: bottom edge is outside", {CX, CY + 100}, {CX, CY - 99}, 0, 1},
      {"d: far below", {CX + 5, CY + 180}, {CX + 5, CY - 99}, 0, CY + 101 - (CY + 180)},
      {"just inside at the bottom", {CX, CY + 99}, {CX, CY + 99}, 0, 0},
      {"both axes out: horizontal first", {CX + 150, CY + 150}, {CX - 99, CY + 150}, CX + 101 - (CX + 150), 0},
  };
  for (const auto& c : cases) {
    RestAt(c.P);
    Form.MouseLook();
    EXPECT_EQ(MouseYaw, 0) << c.What;
    EXPECT_EQ(Platform->Cursor.X, c.Warp.X) << c.What;
    EXPECT_EQ(Platform->Cursor.Y, c.Warp.Y) << c.What;
    Form.MouseLook();
    EXPECT_EQ(MouseYaw * 8, c.NextDX) << c.What;
    EXPECT_EQ(MousePitch * 8, c.NextDY) << c.What;
  }
  // After P.Y = CY - 150 the still mouse tilts the view down by 6.125 degrees.
  RestAt({CX, CY - 150});
  Form.MouseLook();
  Form.MouseLook();
  EXPECT_EQ(MousePitch, 6.125);
  EXPECT_EQ(CameraPitch, -6.125);
}

TEST_F(MouseLookTest, PitchClampDoesNotAccumulate) {
  RestAt({CX, CY - 200});
  MousePitch = 60;
  Look({CX, CY + 200}); // 400 pixels down: 50 degrees, clamped
  EXPECT_EQ(MousePitch, 80);
  EXPECT_EQ(CameraPitch, -80);
  // The frame re-centred to CY - 99 with the reference at CY + 200 - 200.
  Look({CX, CY - 8}); // 8 pixels up from the reference
  EXPECT_EQ(MousePitch, 79);

  RestAt({CX, CY + 90});
  MousePitch = -75;
  Look({CX, CY + 10}); // 80 pixels up
  EXPECT_EQ(MousePitch, -80);
  Look({CX, CY + 18});
  EXPECT_EQ(MousePitch, -79);
}

TEST_F(MouseLookTest, YawIsNeitherLimitedNorWrapped) {
  RestAt({CX, CY});
  for (int i = 0; i < 80; ++i) Look({Platform->Cursor.X + 80, Platform->Cursor.Y});
  EXPECT_GT(MouseYaw, 360);
  EXPECT_EQ(CameraYaw, -MouseYaw);
}

TEST_F(MouseLookTest, CursorAndWindowCornerAtTheEndsOfTheRangeDoNotOverflow) {
  // Readings a crafted demo can give: a window corner and a cursor near
  // either end of the 32-bit range (UBSan in CI catches an overflow). The
  // reference saturates instead of wrapping round.
  struct {
    int32_t Left, Top;
    TPoint Cursor;
    int32_t LastX, LastY;
  } cases[] = {
      {INT32_MIN, INT32_MIN, {INT32_MAX, INT32_MAX}, INT32_MIN, INT32_MIN},
      {INT32_MAX, INT32_MAX, {INT32_MIN, INT32_MIN}, INT32_MAX, INT32_MAX},
      {0, 0, {INT32_MIN, 0}, INT32_MAX, 0},
      {INT32_MAX, 0, {0, 0}, 0, 0},
      {0, INT32_MAX - 100, {CX, 0}, 0, INT32_MIN + 50},
  };
  for (const auto& c : cases) {
    Shell.ViewFollowsWindow = true;
    Shell.ViewLeft = c.Left;
    Shell.ViewTop = c.Top;
    RestAt({c.LastX, c.LastY});
    Look(c.Cursor);
    EXPECT_TRUE(std::isfinite(MouseYaw) && std::isfinite(MousePitch));
    EXPECT_GE(MousePitch, -80);
    EXPECT_LE(MousePitch, 80);
  }
  // Left of a band whose right edge lies past the range: the warp and the
  // reference stop at the end of it.
  Shell.ViewLeft = INT32_MAX - 500;
  Shell.ViewTop = 0;
  RestAt({0, CY});
  Look({0, CY});
  EXPECT_EQ(Platform->Cursor.X, INT32_MAX);
  EXPECT_EQ(LastMouseX, INT32_MAX);
  ResetShellState();
}

TEST_F(MouseLookTest, FrozenWhileDead) {
  RestAt({CX, CY});
  MouseYaw = 12;
  CameraYaw = -12;
  PlayerDead = true;
  Look({CX + 500, CY - 300});
  EXPECT_EQ(MouseYaw, 12);
  EXPECT_EQ(MousePitch, 0);
  EXPECT_EQ(CameraYaw, -12);
  EXPECT_EQ(CameraPitch, 0);
  EXPECT_EQ(LastMouseX, CX);
  EXPECT_EQ(LastMouseY, CY);
  EXPECT_EQ(Platform->Cursor.X, CX + 500) << "the cursor moves freely";
}
TEST_F(MouseLookTest, RelativeMouseCountsEveryPixelWithoutBandOrWarp) {
  Shell.Options.RelativeMouse = true;
  // A flick of 720 pixels in one frame is 90 degrees, and stays 90: nothing
  // is warped, so the still frames after it read nothing.
  RestAt({CX, CY});
  Look({CX + 720, CY});
  EXPECT_EQ(MouseYaw, 90);
  EXPECT_EQ(Platform->Cursor.X, CX + 720) << "not warped";
  for (int i = 0; i < 3; ++i) Form.MouseLook();
  EXPECT_EQ(MouseYaw, 90);
  EXPECT_EQ(CameraYaw, -90);
  // Far past every band, both axes in one frame, inverted and clamped.
  Shell.Options.InvertMouse = true;
  RestAt({CX, CY});
  Look({CX - 4000, CY - 400});
  EXPECT_EQ(MouseYaw, -500);
  EXPECT_EQ(MousePitch, 50);
  Look({CX - 4000, CY - 800});
  EXPECT_EQ(MousePitch, 80);
  Look({CX - 4000, CY - 792});
  EXPECT_EQ(MousePitch, 79);
  Shell.Options.InvertMouse = false;
  // The virtual cursor wraps round at the ends of the 32-bit range: 16
  // pixels to the right across the wrap.
  RestAt({INT32_MAX - 7, 0});
  Look({INT32_MIN + 8, 0});
  EXPECT_EQ(MouseYaw, 2);
  // The first frame still measures from (0, 0), as the default does.
  ResetGameState();
  Shell.Options.RelativeMouse = true;
  Look({CX, CY});
  EXPECT_EQ(MouseYaw, 120);
  EXPECT_EQ(MousePitch, 67.5);
}

TEST_F(MouseLookTest, ARetakeTurnsNothingAndTheNextFrameMeasuresFromTheCursor) {
  struct {
    const char* What;
    bool Relative;
    TPoint P;
    TPoint Reference; // and the cursor after the frame
  } cases[] = {
      {"warp, inside the band", false, {CX + 50, CY - 60}, {CX + 50, CY - 60}},
      {"warp, right of the band: back to the middle", false, {CX + 400, CY}, {CX, CY}},
      {"warp, above the band: back to the middle", false, {CX + 10, CY - 101}, {CX, CY}},
      {"relative, far away", true, {CX + 5000, CY - 3000}, {CX + 5000, CY - 3000}},
  };
  for (const auto& c : cases) {
    Shell.Options.RelativeMouse = c.Relative;
    RestAt({CX, CY});
    MouseYaw = 30;
    MousePitch = -10;
    MouseRetake = true;
    Look(c.P);
    EXPECT_FALSE(MouseRetake) << c.What;
    EXPECT_EQ(MouseYaw, 30) << c.What;
    EXPECT_EQ(MousePitch, -10) << c.What;
    EXPECT_EQ(CameraYaw, -30) << c.What;
    EXPECT_EQ(LastMouseX, c.Reference.X) << c.What;
    EXPECT_EQ(LastMouseY, c.Reference.Y) << c.What;
    EXPECT_EQ(Platform->Cursor.X, c.Reference.X) << c.What;
    EXPECT_EQ(Platform->Cursor.Y, c.Reference.Y) << c.What;
    // From there every pixel counts again: 16 to the right is 2 degrees.
    Look({Platform->Cursor.X + 16, Platform->Cursor.Y});
    EXPECT_EQ(MouseYaw, 32) << c.What;
    EXPECT_EQ(MousePitch, -10) << c.What;
  }
}
TEST_F(MouseLookTest, TheLookStickTurnsBySpeedTimeAndTheSquareOfItsDeflection) {
  struct {
    const char* What;
    TPoint Stick;
    double Seconds; // of the frame
    double Yaw, Pitch;
  } cases[] = {
      {"full right for 0.1 s", {32767, 0}, 0.1, 15, 0},
      {"full up and left for 0.05 s", {-32767, -32767}, 0.05, -7.5, -7.5},
      {"half down", {0, 16384}, 0.1, 0, 16384.0 / 32767 * 16384 / 32767 * 15},
      {"a long frame counts as 0.1 s", {32767, 0}, 13, 15, 0},
      {"a frame of no time turns nothing", {32767, 0}, 0, 0, 0},
      {"a crafted frame of negative time neither", {32767, 0}, -5, 0, 0},
  };
  for (const auto& c : cases) {
    RestAt({CX, CY});
    TimeFactor = c.Seconds / 0.13;
    Platform->PadStick = c.Stick;
    Form.MouseLook();
    EXPECT_DOUBLE_EQ(MouseYaw, c.Yaw) << c.What;
    EXPECT_DOUBLE_EQ(MousePitch, c.Pitch) << c.What;
    EXPECT_EQ(CameraYaw, -MouseYaw) << c.What;
  }
  // With the mouse moving too, both count; relative or warped alike.
  for (bool relative : {false, true}) {
    Shell.Options.RelativeMouse = relative;
    RestAt({CX, CY});
    TimeFactor = 0.1 / 0.13;
    Platform->PadStick = {32767, 0};
    Look({CX + 16, CY});
    EXPECT_DOUBLE_EQ(MouseYaw, 17) << relative;
  }
  // Not in a frame that takes the cursor anew, not while dead, and the stick
  // is not even read while the controller is off.
  RestAt({CX, CY});
  MouseRetake = true;
  Form.MouseLook();
  EXPECT_EQ(MouseYaw, 0);
  PlayerDead = true;
  Form.MouseLook();
  EXPECT_EQ(MouseYaw, 0);
  PlayerDead = false;
  Shell.Options.Pad = false;
  const int reads = Platform->PadLookReads;
  Form.MouseLook();
  EXPECT_EQ(MouseYaw, 0);
  EXPECT_EQ(Platform->PadLookReads, reads);
}
} // namespace
