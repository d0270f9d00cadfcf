// The game controller as the game sees it: the pad stands in for keys (the
// left stick or the d-pad for W, A, S, D; the left trigger or a click of the
// left stick for Shift; the right trigger or the right shoulder for the fire
// button; A for Space; Start for Pause), and its right stick is read for
// looking. It holds the codes of the actions (platform/KeyBindings.h), so
// it drives the same actions whatever keys the player bound them to. The
// SDL backend keeps the state from the controller's events; these
// functions, free of SDL, say what it means.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Platform.h"

enum class TPadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
// Buttons in the game-controller numbering of SDL (bit n of Buttons).
enum TPadButton {
  PadA = 0,
  PadB = 1,
  PadX = 2,
  PadY = 3,
  PadBack = 4,
  PadGuide = 5,
  PadStart = 6,
  PadLeftStick = 7,
  PadRightStick = 8,
  PadLeftShoulder = 9,
  PadRightShoulder = 10,
  PadUp = 11,
  PadDown = 12,
  PadLeft = 13,
  PadRight = 14,
};

struct TPadState {
  // Sticks -32768 to 32767, right and down positive; triggers 0 to 32767.
  std::array<int16_t, static_cast<size_t>(TPadAxis::Count)> Axes{};
  uint32_t Buttons = 0;
  int16_t Axis(TPadAxis a) const { return Axes[static_cast<size_t>(a)]; }
  bool Button(TPadButton b) const { return (Buttons >> b) & 1u; }
};

// A stick counts past its dead zone, a fraction of its travel (0 to 0.9).
constexpr double DefaultPadDeadZone = 0.25;

// Whether the pad holds the key of this virtual-key code (W A S D Shift
// Space Pause and the left mouse button; nothing else). A stick holds the
// key of its direction past the dead zone, a trigger past half its travel.
bool PadHoldsKey(const TPadState& pad, int vk, double deadZone);
// The key a button's press stands for, as a key-down event; 0 for none.
int PadButtonKey(int button);
// The right stick with the dead zone taken out and the rest stretched to
// the whole range: -32767 to 32767 each way, 0 inside the dead zone.
TPoint PadLookAxes(const TPadState& pad, double deadZone);
