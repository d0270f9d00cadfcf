// The game controller's meaning: which keys its sticks, triggers and
// buttons hold, which presses are key-downs, and the look stick with its
// dead zone taken out.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "platform/Pad.h"

namespace {

TPadState Pad(std::initializer_list<std::pair<TPadAxis, int16_t>> axes, uint32_t buttons = 0) {
  TPadState p;
  for (const auto& [axis, value] : axes) p.Axes[static_cast<size_t>(axis)] = value;
  p.Buttons = buttons;
  return p;
}

std::set<int> KeysHeld(const TPadState& p, double deadZone = 0.25) {
  std::set<int> held;
  for (int vk = 0; vk < 256; ++vk)
    if (PadHoldsKey(p, vk, deadZone)) held.insert(vk);
  return held;
}

TEST(Pad, SticksTriggersAndButtonsHoldTheirKeysAndNothingElse) {
  using A = TPadAxis;
  struct {
    const char* What;
    TPadState State;
    std::set<int> Keys;
  } cases[] = {
      {"at rest", {}, {}},
      {"left stick inside the dead zone", Pad({{A::LeftX, 8000}, {A::LeftY, -8191}}), {}},
      {"left stick forward", Pad({{A::LeftY, -8200}}), {VK_W}},
      {"left stick back and left, fully", Pad({{A::LeftY, 32767}, {A::LeftX, -32768}}), {VK_S, VK_A}},
      {"left stick right", Pad({{A::LeftX, 20000}}), {VK_D}},
      {"d-pad up and right", Pad({}, 1u << PadUp | 1u << PadRight), {VK_W, VK_D}},
      {"d-pad down and left", Pad({}, 1u << PadDown | 1u << PadLeft), {VK_S, VK_A}},
      {"right stick only looks", Pad({{A::RightX, 32767}, {A::RightY, -32768}}), {}},
      {"left trigger past half runs", Pad({{A::LeftTrigger, 16385}}), {VK_SHIFT}},
      {"left trigger at half does not", Pad({{A::LeftTrigger, 16384}}), {}},
      {"left stick click runs", Pad({}, 1u << PadLeftStick), {VK_SHIFT}},
      {"right trigger fires", Pad({{A::RightTrigger, 30000}}), {VK_LBUTTON}},
      {"right shoulder fires", Pad({}, 1u << PadRightShoulder), {VK_LBUTTON}},
      {"A jumps", Pad({}, 1u << PadA), {VK_SPACE}},
      {"Start pauses", Pad({}, 1u << PadStart), {VK_PAUSE}},
      {"B, X, Y, Back, Guide and the left shoulder hold nothing",
       Pad({}, 1u << PadB | 1u << PadX | 1u << PadY | 1u << PadBack | 1u << PadGuide | 1u << PadLeftShoulder),
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysHeld(c.State), c.Keys) << c.What;
  // A larger dead zone leaves a slight push at rest.
  EXPECT_EQ(KeysHeld(Pad({{A::LeftY, -12000}}), 0.4), std::set<int>{});
  EXPECT_EQ(KeysHeld(Pad({{A::LeftY, -12000}}), 0.3), std::set<int>{VK_W});
}

TEST(Pad, OnlyAAndStartPressKeys) {
  for (int button = 0; button < 32; ++button)
    EXPECT_EQ(PadButtonKey(button), button == PadA ? VK_SPACE : button == PadStart ? VK_PAUSE : 0) << button;
}

TEST(Pad, TheLookStickLosesItsDeadZoneAndSpansTheWholeRange) {
  using A = TPadAxis;
  struct {
    int16_t X, Y;
    double DeadZone;
    int32_t LookX, LookY;
  } cases[] = {
      {0, 0, 0.25, 0, 0},
      {8191, -8191, 0.25, 0, 0},            // inside
      {32767, -32768, 0.25, 32767, -32767}, // full, the negative end held to the range
      {20479, -20479, 0.25, 16383, -16383}, // half-way between the zone's edge and the end
      {16384, 0, 0, 16384, 0},              // no dead zone: as it is
      {-32768, 32767, 0.9, -32767, 32767},
  };
  for (const auto& c : cases) {
    const TPoint look = PadLookAxes(Pad({{A::RightX, c.X}, {A::RightY, c.Y}}), c.DeadZone);
    EXPECT_EQ(look.X, c.LookX) << c.X << " with " << c.DeadZone;
    EXPECT_EQ(look.Y, c.LookY) << c.Y << " with " << c.DeadZone;
  }
  // The left stick never looks.
  EXPECT_EQ(PadLookAxes(Pad({{A::LeftX, 32767}}), 0.25).X, 0);
}

} // namespace
