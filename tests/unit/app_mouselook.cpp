// Mouse look: yaw and pitch from cursor movement, the re-centring warps and
// the pitch clamp. Lives with the shell's tests because MouseLook is a method
// of the main form.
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
  void TearDown() override { ResetGameState(); }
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
} // namespace
